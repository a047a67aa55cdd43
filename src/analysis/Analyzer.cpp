#include "analysis/Analyzer.h"

#include <chrono>
#include <nlohmann/json.hpp>

namespace zunda::analysis {

namespace {

// JSON members in the order they were first added, as the cache's eviction needs.
using OrderedJson = nlohmann::ordered_json;

}  // namespace

Analyzer::Analyzer(platform::KeyValueStore& store, platform::Dispatcher& dispatcher)
    : store_(store), dispatcher_(dispatcher) {
    loadCache();
}

Analyzer::~Analyzer() {
    vivo_.encerrar();
}

std::string Analyzer::key(const std::string& name, std::uintmax_t size, std::int64_t lastModifiedMs) {
    return name + "|" + std::to_string(size) + "|" + std::to_string(lastModifiedMs);
}

std::optional<std::string> Analyzer::key(const std::filesystem::path& file) {
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(file, ec);
    if (ec) return std::nullopt;
    const auto written = std::filesystem::last_write_time(file, ec);
    if (ec) return std::nullopt;
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::file_clock::to_sys(written).time_since_epoch())
                        .count();
    return key(file.filename().string(), size, static_cast<std::int64_t>(ms));
}

void Analyzer::loadCache() {
    const std::optional<std::string> text = store_.get(kCacheKey);
    if (!text) return;
    const OrderedJson j = OrderedJson::parse(*text, nullptr, false);
    if (!j.is_object()) return;
    for (const auto& item : j.items()) {
        const OrderedJson& v = item.value();
        if (!v.is_object()) continue;
        auto number = [&v](const char* field) {
            const auto it = v.find(field);
            return it != v.end() && it->is_number() ? it->get<double>() : 0.0;
        };
        cache_.emplace_back(item.key(), TempoRecord{number("bpm"), number("firstBeat"), number("confidence")});
    }
}

int Analyzer::analyze(std::vector<float> mono, double sr, std::optional<std::string> fileKey, Done done) {
    const int id = ++counter_;
    Job job{id, std::move(mono), sr, std::nullopt};
    if (fileKey) job.known = cached(*fileKey);
    jobs_[id] = Pending{std::move(fileKey), std::move(done)};
    worker_.enviar(std::move(job));
    return id;
}

void Analyzer::run(Job& job) {
    AnalysisResult r;
    try {
        Waveform w = buildWaveform(job.mono, job.sr);
        const TempoRecord t = job.known && job.known->bpm != 0 ? *job.known : detectTempo(job.mono, job.sr);
        r.bpm = t.bpm;
        r.firstBeat = t.firstBeat;
        r.confidence = t.confidence;
        r.bucket = w.bucket;
        r.n = w.n;
        r.peaks = std::move(w.peaks);
        r.bands = std::move(w.bands);
    } catch (const std::exception& e) {
        r = AnalysisResult{};
        r.erro = std::string("falha na análise: ") + e.what();
    }
    job.mono = {};  // the samples are freed here, not on the UI thread
    dispatcher_.post([this, vivo = vivo_.sinal(), id = job.id, r = std::move(r)]() mutable {
        if (vivo) finish(id, std::move(r));
    });
}

void Analyzer::finish(int id, AnalysisResult result) {
    const auto it = jobs_.find(id);
    if (it == jobs_.end()) return;
    Pending pending = std::move(it->second);
    jobs_.erase(it);
    if (pending.fileKey && result.bpm != 0 && !result.erro) remember(*pending.fileKey, result.tempo());
    if (pending.done) pending.done(std::move(result));
}

void Analyzer::remember(const std::string& key, const TempoRecord& r) {
    const auto it = std::find_if(cache_.begin(), cache_.end(), [&](const auto& e) { return e.first == key; });
    if (it != cache_.end())
        it->second = r;
    else
        cache_.emplace_back(key, r);
    if (cache_.size() > static_cast<std::size_t>(CACHE_MAX)) cache_.erase(cache_.begin());
    OrderedJson j = OrderedJson::object();
    for (const auto& [k, v] : cache_)
        j[k] = {{"bpm", v.bpm}, {"firstBeat", v.firstBeat}, {"confidence", v.confidence}};
    // A store that refuses the write (full, read-only) leaves the cache in memory only.
    (void)store_.set(kCacheKey, j.dump());
}

std::optional<TempoRecord> Analyzer::cached(const std::string& key) const {
    for (const auto& [k, v] : cache_)
        if (k == key) return v;
    return std::nullopt;
}

std::vector<std::string> Analyzer::cacheKeys() const {
    std::vector<std::string> keys;
    keys.reserve(cache_.size());
    for (const auto& e : cache_)
        keys.push_back(e.first);
    return keys;
}

}  // namespace zunda::analysis
