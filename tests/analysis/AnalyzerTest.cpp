#include "analysis/Analyzer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>

#include "Sinais.h"
#include "TempDir.h"

using namespace zunda::analysis;
using zunda::platform::ManualDispatcher;
using zunda::platform::MemoryKeyValueStore;

namespace {

constexpr double kSr = 44100;

// Runs the UI side until `pronto` holds; the worker does the rest.
template <typename F>
bool esperar(ManualDispatcher& ui, F pronto) {
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!pronto()) {
        if (std::chrono::steady_clock::now() > limite) return false;
        if (ui.runPending() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// A store whose writes always fail (a full disk, a read-only database).
class StoreCheio final : public zunda::platform::KeyValueStore {
public:
    std::optional<std::string> get(const std::string&) override { return std::nullopt; }
    bool set(const std::string&, const std::string&) override { return false; }
    bool remove(const std::string&) override { return false; }
};

std::vector<std::string> chavesGuardadas(MemoryKeyValueStore& store) {
    std::vector<std::string> chaves;
    const auto j = nlohmann::ordered_json::parse(store.get(Analyzer::kCacheKey).value_or("{}"));
    for (const auto& [k, v] : j.items())
        chaves.push_back(k);
    return chaves;
}

}  // namespace

TEST(Analyzer, ResultsArriveOnTheUiThreadInPostingOrder) {
    MemoryKeyValueStore store;
    ManualDispatcher ui;
    Analyzer analyzer(store, ui);
    std::vector<int> ordem;
    AnalysisResult primeiro, segundo;
    const int a = analyzer.analyze(zunda::testing::clickTrack(128, 12, kSr), kSr, std::nullopt, [&](AnalysisResult r) {
        ordem.push_back(1);
        primeiro = std::move(r);
    });
    const int b = analyzer.analyze(std::vector<float>(1000, 0.5f), kSr, std::nullopt, [&](AnalysisResult r) {
        ordem.push_back(2);
        segundo = std::move(r);
    });
    EXPECT_EQ(b, a + 1);
    EXPECT_TRUE(ordem.empty()) << "nothing completes before the UI thread runs its jobs";
    ASSERT_TRUE(esperar(ui, [&] { return ordem.size() == 2; }));
    EXPECT_EQ(ordem, (std::vector<int>{1, 2}));
    EXPECT_NEAR(primeiro.bpm, 128, 0.1);  // 12 s: fewer beats, coarser hundredths
    EXPECT_EQ(primeiro.bucket, 256);
    EXPECT_EQ(primeiro.n, static_cast<int>(std::ceil(12 * kSr / 256)));
    EXPECT_EQ(primeiro.peaks.size(), 2u * primeiro.n);
    EXPECT_EQ(primeiro.bands.size(), 3u * primeiro.n);
    EXPECT_FALSE(primeiro.erro);
    EXPECT_EQ(segundo.bpm, 0);
    EXPECT_EQ(segundo.n, 4);
    EXPECT_TRUE(analyzer.cacheKeys().empty()) << "without a file key the cache is not written";
}

// The second load of a file takes the cached tempo (here from a signal that has
// none, which proves detection was skipped) and recomputes the waveform.
TEST(Analyzer, CachedFilesSkipTempoDetection) {
    MemoryKeyValueStore store;
    ManualDispatcher ui;
    Analyzer analyzer(store, ui);
    const std::string chave = Analyzer::key("faixa.mp3", 123456, 1700000000000);
    EXPECT_EQ(chave, "faixa.mp3|123456|1700000000000");
    std::optional<AnalysisResult> r1, r2, semChave;
    analyzer.analyze(zunda::testing::groove(140, 12, kSr, 0.1), kSr, chave, [&](AnalysisResult r) { r1 = r; });
    ASSERT_TRUE(esperar(ui, [&] { return r1.has_value(); }));
    ASSERT_NEAR(r1->bpm, 140, 0.1);
    ASSERT_TRUE(analyzer.cached(chave));
    EXPECT_EQ(analyzer.cached(chave)->firstBeat, r1->firstBeat);

    analyzer.analyze(std::vector<float>(600, 0.25f), kSr, chave, [&](AnalysisResult r) { r2 = r; });
    analyzer.analyze(std::vector<float>(600, 0.25f), kSr, std::nullopt, [&](AnalysisResult r) { semChave = r; });
    ASSERT_TRUE(esperar(ui, [&] { return r2 && semChave; }));
    EXPECT_EQ(r2->bpm, r1->bpm);
    EXPECT_EQ(r2->firstBeat, r1->firstBeat);
    EXPECT_EQ(r2->confidence, r1->confidence);
    EXPECT_EQ(r2->n, 3) << "the waveform is the new signal's";
    EXPECT_EQ(r2->peaks[1], 0.25f);
    EXPECT_EQ(semChave->bpm, 0) << "without a key the cache is not read";
    EXPECT_EQ(analyzer.cacheKeys(), std::vector<std::string>{chave});

    // A new Analyzer over the same store starts with what was kept.
    Analyzer outro(store, ui);
    ASSERT_TRUE(outro.cached(chave));
    EXPECT_EQ(outro.cached(chave)->bpm, r1->bpm);
}

TEST(Analyzer, ShortTracksAreNeverCached) {
    MemoryKeyValueStore store;
    ManualDispatcher ui;
    Analyzer analyzer(store, ui);
    std::optional<AnalysisResult> r;
    analyzer.analyze(zunda::testing::clickTrack(128, 7, kSr), kSr, "curta.wav|1|2", [&](AnalysisResult x) { r = x; });
    ASSERT_TRUE(esperar(ui, [&] { return r.has_value(); }));
    EXPECT_EQ(r->bpm, 0);
    EXPECT_EQ(r->firstBeat, 0);
    EXPECT_EQ(r->confidence, 0);
    EXPECT_EQ(r->n, static_cast<int>(std::ceil(7 * kSr / 256)));
    EXPECT_FALSE(analyzer.cached("curta.wav|1|2"));
    EXPECT_FALSE(store.get(Analyzer::kCacheKey));
}

TEST(Analyzer, CacheKeepsTheLast400InInsertionOrder) {
    MemoryKeyValueStore store;
    ManualDispatcher ui;
    Analyzer analyzer(store, ui);
    for (int i = 0; i < 401; ++i)
        analyzer.remember("f" + std::to_string(i), {120.0 + i / 100.0, i * 10.0, 0.5});
    const auto chaves = analyzer.cacheKeys();
    ASSERT_EQ(chaves.size(), 400u);
    EXPECT_EQ(chaves.front(), "f1");
    EXPECT_EQ(chaves.back(), "f400");
    EXPECT_FALSE(analyzer.cached("f0"));
    EXPECT_EQ(chavesGuardadas(store), chaves);

    // Remembering a known key again leaves its place in the order.
    analyzer.remember("f1", {99, 0, 1});
    EXPECT_EQ(analyzer.cacheKeys().front(), "f1");
    EXPECT_EQ(analyzer.cached("f1")->bpm, 99);
    Analyzer recarregado(store, ui);
    EXPECT_EQ(recarregado.cacheKeys(), analyzer.cacheKeys());
    EXPECT_EQ(recarregado.cached("f400")->firstBeat, 4000);
}

TEST(Analyzer, DamagedCacheLoadsEmptyAndFailedWritesKeepItInMemory) {
    ManualDispatcher ui;
    for (const char* texto : {"{não é json", "[1,2,3]", "42"}) {
        MemoryKeyValueStore store;
        ASSERT_TRUE(store.set(Analyzer::kCacheKey, texto));
        Analyzer analyzer(store, ui);
        EXPECT_TRUE(analyzer.cacheKeys().empty()) << texto;
    }
    StoreCheio cheio;
    Analyzer analyzer(cheio, ui);
    analyzer.remember("a|1|2", {128, 100, 0.9});
    ASSERT_TRUE(analyzer.cached("a|1|2"));
    EXPECT_EQ(analyzer.cached("a|1|2")->bpm, 128);
}

// Destroying the queue with work in flight neither crashes nor calls back later.
TEST(Analyzer, DestroyedWithJobsPending) {
    MemoryKeyValueStore store;
    ManualDispatcher ui;
    int chamadas = 0;
    {
        Analyzer analyzer(store, ui);
        for (int i = 0; i < 3; ++i)
            analyzer.analyze(zunda::testing::clickTrack(128, 10, kSr), kSr, std::nullopt,
                             [&](AnalysisResult) { ++chamadas; });
    }
    ui.runPending();
    EXPECT_EQ(chamadas, 0);
}

TEST(Analyzer, FileKeyFromDisk) {
    zunda::testing::TempDir dir;
    const auto arquivo = dir.path() / "Artista - Faixa.mp3";
    { std::ofstream(arquivo) << "12345"; }
    const auto quando = std::chrono::sys_time<std::chrono::milliseconds>(std::chrono::milliseconds(1700000000123));
    std::filesystem::last_write_time(arquivo, std::chrono::file_clock::from_sys(quando));
    EXPECT_EQ(Analyzer::key(arquivo), "Artista - Faixa.mp3|5|1700000000123");
    EXPECT_FALSE(Analyzer::key(dir.path() / "nao-existe.mp3"));
}
