// The DJM panel's sound per quantum (128 frames, 2.9 ms of audio at 44.1 kHz):
// the whole four-channel path with two engine decks playing, and the four
// channels' COLOR FX units idle (no effect on) with music going through them.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/AudioContext.h"
#include "engine/deck/BenchDoDeck.h"
#include "engine/deck/Deck.h"
#include "engine/djm/CorCanal.h"
#include "engine/djm/SomDjm.h"
#include "platform/Clock.h"
#include "platform/Dispatcher.h"
#include "platform/ffmpeg/DecodificadorFFmpeg.h"

using namespace zunda;
using namespace zunda::engine;

namespace {

constexpr double kQuantumSegundos = kQuantumFrames / kSampleRate;

const PonteiroDoAudio& groove() {
    static const PonteiroDoAudio t = grooveDeTeste(kSampleRate, 32);
    return t;
}

// A deck playing the groove in a loop, so it never runs out however long the benchmark runs.
void tocarEmLoop(Deck& d) {
    auto t = std::make_shared<FaixaDoDeck>();
    t->frames = static_cast<std::int64_t>(groove()->length());
    t->bpm = 120;
    t->analyzed = true;
    d.carregarAudio(groove());
    d.adotarFaixa(t);
    d.play();
    d.setLoop(kSampleRate, kSampleRate * 30);
}

void quantum(AudioContext& ctx, FonteDeSom& fonte, BlocoDeAudio& master, BlocoDeAudio& fone) {
    ctx.beginQuantum();
    master.clear(2);
    fone.clear(2);
    fonte.render(Quantum{ctx.quantumFrame(), ctx.quantumTime(), ctx.sampleRate()}, master, fone);
    ctx.endQuantum();
}

// Time per quantum is the benchmark's own; this adds the share of the 2.9 ms
// budget of one quantum of audio that it takes (0.01 = 1 % of a core).
void orcamento(benchmark::State& state) {
    state.counters["do_quantum"] = benchmark::Counter(static_cast<double>(state.iterations()) * kQuantumSegundos,
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.SetItemsProcessed(state.iterations() * kQuantumFrames);
}

// Arg: 0 FILTER selected with the knobs at the centre (the application's start),
// 1 SPACE and 2 DUB ECHO turned fully on both playing channels.
void SomDjmDoisDecks(benchmark::State& state) {
    AudioContext ctx;
    platform::ManualClock clock;
    platform::ManualDispatcher dispatcher;
    const platform::DecodificadorFFmpeg decodificador(44100);
    Deck a{ctx, "A", clock, dispatcher, decodificador};
    Deck b{ctx, "B", clock, dispatcher, decodificador};
    djm::SomDjm som(ctx, {FonteDoCanal::of(a), FonteDoCanal::of(b), FonteDoCanal{}, FonteDoCanal{}},
                    {"CD", "CD", "CD", "CD"});
    tocarEmLoop(a);
    tocarEmLoop(b);
    const auto caso = state.range(0);
    som.setCorFx(caso == 0 ? "filter" : caso == 1 ? "space" : "dubecho");
    if (caso != 0) {
        som.setCor(1, 0);
        som.setCor(2, 1);
    }
    BlocoDeAudio master, fone;
    for (int i = 0; i < 2000; ++i)
        quantum(ctx, som, master, fone);  // past every approach and the first blocks of the room
    for (auto _ : state) {
        quantum(ctx, som, master, fone);
        benchmark::DoNotOptimize(master.data[0][0]);
        while (a.processador().takeReport() || b.processador().takeReport()) {
        }
    }
    state.SetLabel(caso == 0 ? "filter" : caso == 1 ? "space" : "dubecho");
    orcamento(state);
}

// The four units with no effect on, each passing a playing channel through.
void CorCanalOcioso(benchmark::State& state) {
    AudioContext ctx;
    const auto sala = djm::CorCanal::salaDeEco(ctx, 2.2);
    const auto ruido = djm::CorCanal::ruidoBranco(ctx, 2);
    std::unique_ptr<djm::CorCanal> cores[4];
    for (auto& c : cores) {
        c = std::make_unique<djm::CorCanal>(ctx, sala, ruido);
        c->aplicar("", 0.8, 0.5, 128);
    }
    BlocoDeAudio entrada;
    entrada.clear(2);
    for (int i = 0; i < kQuantumFrames; ++i)
        entrada.data[0][i] = entrada.data[1][i] = groove()->channels[0][static_cast<std::size_t>(44100 + i)];
    entrada.silent = false;
    float soma = 0;
    auto passo = [&] {
        ctx.beginQuantum();
        for (auto& c : cores)
            soma += c->process(entrada).data[0][7];
        ctx.endQuantum();
    };
    for (int i = 0; i < 2000; ++i)
        passo();
    for (auto _ : state) {
        passo();
        benchmark::DoNotOptimize(soma);
    }
    orcamento(state);
}

}  // namespace

BENCHMARK(SomDjmDoisDecks)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
BENCHMARK(CorCanalOcioso)->Unit(benchmark::kNanosecond);
