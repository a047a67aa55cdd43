// The transport processor's cost per quantum: plain playback, keylock
// (WSOLA synthesis plus its search), and the grain search alone.
#include <benchmark/benchmark.h>

#include "engine/deck/BenchDoDeck.h"
#include "engine/deck/KeylockDoDeck.h"
#include "engine/deck/ProcessadorDoDeck.h"

namespace {

using namespace zunda::engine;

const PonteiroDoAudio& groove() {
    static const PonteiroDoAudio t = grooveDeTeste(48000, 32);
    return t;
}

void renderiza(benchmark::State& state, bool keylock, double rate,
               KeylockQualidade qualidade = KeylockQualidade::Alta) {
    OpcoesDoProcessador o;
    o.chans = groove();
    o.keylock = keylock;
    o.keylockQualidade = qualidade;
    o.rate = rate;
    o.play = true;
    ProcessadorDoDeck p(48000, o);
    ComandoDoDeck loop = ComandoDoDeck::of(ComandoDoDeck::Type::Loop);
    loop.active = true;  // stay inside the track however long the benchmark runs
    loop.start = 48000;
    loop.end = 48000 * 30;
    p.post(loop);
    float l[128], r[128];
    double t = 0;
    for (auto _ : state) {
        p.process(l, r, 128, t);
        t += 128 / 48000.0;
        benchmark::DoNotOptimize(l);
        while (p.takeReport()) {
        }
    }
    state.SetItemsProcessed(state.iterations() * 128);  // frames
}

void BM_DeckPlain(benchmark::State& s) {
    renderiza(s, false, 1.0);
}
void BM_DeckPlainPitched(benchmark::State& s) {
    renderiza(s, false, 1.06);
}
void BM_DeckKeylockBypassed(benchmark::State& s) {
    renderiza(s, true, 1.0);
}
void BM_DeckKeylock(benchmark::State& s) {
    renderiza(s, true, 1.06);
}
void BM_DeckKeylockRapido(benchmark::State& s) {
    renderiza(s, true, 1.06, KeylockQualidade::Rapido);
}

void BM_KeylockSearch(benchmark::State& state) {
    KeylockDoDeck k;
    const auto& x = groove()->channels[0];
    double nominal = 100000.5;
    for (auto _ : state) {
        benchmark::DoNotOptimize(k.searchStart(x.data(), std::int64_t(x.size()), nominal, nominal - 900));
        nominal += 1024;
        if (nominal > 1400000) nominal = 100000.5;
    }
}

// The benchmark's worst case, whole: 20 s of two keylocked decks.
void BM_CenarioPiorCaso(benchmark::State& state) {
    const Cenario c{"2 decks + KEYLOCK (pior caso)", 2, true, 0.94};
    for (auto _ : state)
        benchmark::DoNotOptimize(rodarCenario(c, groove()));
    state.SetItemsProcessed(state.iterations() * 20 * 48000);  // seconds of audio as frames
}

BENCHMARK(BM_DeckPlain);
BENCHMARK(BM_DeckPlainPitched);
BENCHMARK(BM_DeckKeylockBypassed);
BENCHMARK(BM_DeckKeylock);
BENCHMARK(BM_DeckKeylockRapido);
BENCHMARK(BM_KeylockSearch);
BENCHMARK(BM_CenarioPiorCaso)->Unit(benchmark::kMillisecond);

}  // namespace
