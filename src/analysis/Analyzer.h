#pragma once
// The queue in front of the tempo-analysis worker that the decks use: one worker
// thread, jobs handled in posting order, results posted back to the UI thread,
// and a tempo cache in the key-value store (tempo detection is the costly step
// and a DJ reloads the same track again and again; the waveform is always redone).

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "analysis/Tempo.h"
#include "analysis/Waveform.h"
#include "platform/Dispatcher.h"
#include "platform/FilaDeTrabalho.h"
#include "platform/KeyValueStore.h"
#include "platform/Vivo.h"

namespace zunda::analysis {

// What a deck merges into its track once the analysis is done.
struct AnalysisResult {
    double bpm = 0;
    double firstBeat = 0;  // frames (fractional)
    double confidence = 0;
    int bucket = kWaveformBucket;
    int n = 0;
    std::vector<float> peaks;  // 2 * n
    std::vector<float> bands;  // 3 * n
    // Set only when the worker itself failed (out of memory...): then no tempo
    // and no waveform; the track simply stays unanalysed.
    std::optional<std::string> erro;

    TempoRecord tempo() const { return {bpm, firstBeat, confidence}; }
};

// Anything that analyses a deck's track (the real queue, or a fake in tests).
class TrackAnalyzer {
public:
    using Done = std::function<void(AnalysisResult)>;
    virtual ~TrackAnalyzer() = default;
    // UI thread. The samples are moved to the worker; `done` runs later on the UI
    // thread. Without a file key the tempo cache is neither read nor written.
    // Returns the job number.
    virtual int analyze(std::vector<float> mono, double sr, std::optional<std::string> fileKey, Done done) = 0;
};

class Analyzer final : public TrackAnalyzer {
public:
    static constexpr int CACHE_MAX = 400;
    static constexpr const char* kCacheKey = "radazeza.analise";

    // UI thread. Loads the cache (missing or damaged: empty) and starts the worker.
    Analyzer(platform::KeyValueStore& store, platform::Dispatcher& dispatcher);
    // UI thread. Lets the job in progress finish, drops the queued ones, joins the worker.
    ~Analyzer() override;
    Analyzer(const Analyzer&) = delete;
    Analyzer& operator=(const Analyzer&) = delete;

    // Any thread. The file key "{name}|{size}|{lastModified}", the time in ms since the epoch.
    static std::string key(const std::string& name, std::uintmax_t size, std::int64_t lastModifiedMs);
    // Any thread. The key of a file on disk; nothing when it cannot be read.
    static std::optional<std::string> key(const std::filesystem::path& file);

    int analyze(std::vector<float> mono, double sr, std::optional<std::string> fileKey, Done done) override;

    // UI thread. Stores `r` under `key` (dropping the oldest entry past 400) and writes the cache back.
    void remember(const std::string& key, const TempoRecord& r);
    // UI thread.
    std::optional<TempoRecord> cached(const std::string& key) const;
    // UI thread. Keys in the order they were first added.
    std::vector<std::string> cacheKeys() const;

private:
    struct Job {
        int id = 0;
        std::vector<float> mono;
        double sr = 0;
        std::optional<TempoRecord> known;
    };
    void run(Job& job);
    void finish(int id, AnalysisResult result);
    void loadCache();

    platform::KeyValueStore& store_;
    platform::Dispatcher& dispatcher_;

    // UI thread only.
    std::vector<std::pair<std::string, TempoRecord>> cache_;  // insertion order
    struct Pending {
        std::optional<std::string> fileKey;
        Done done;
    };
    std::map<int, Pending> jobs_;
    int counter_ = 0;

    platform::Vivo vivo_;  // results posted after destruction find it false
    platform::FilaDeTrabalho<Job> worker_{[this](Job& job) { run(job); }};
};

}  // namespace zunda::analysis
