// The mixer's cost per quantum (128 frames, 2.9 ms of audio at 44.1 kHz): two
// channels playing into the master with the beat effect running on the program.
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>

#include "engine/AudioContext.h"
#include "engine/mixer/Mixer.h"

using namespace zunda::engine;

namespace {

// A deck stand-in: a stereo sine read from a table, so the source costs next to nothing.
struct DeckSeno {
    struct Saida {
        static constexpr int kCiclo = 100;  // 441 Hz
        float tabela[kCiclo];
        float amplitude = 0.5f;
        BlocoDeAudio block;
        int fase = 0;
        Saida() {
            for (int i = 0; i < kCiclo; ++i)
                tabela[i] = std::sin(2 * std::numbers::pi_v<float> * i / kCiclo);
        }
        const BlocoDeAudio& render(const Quantum&) noexcept {
            block.channels = 2;
            block.silent = amplitude == 0;
            for (int i = 0; i < kQuantumFrames; ++i) {
                block.data[0][i] = block.data[1][i] = amplitude * tabela[fase];
                fase = fase + 1 == kCiclo ? 0 : fase + 1;
            }
            return block;
        }
    } out;
};

// Arg: 0 reverb on, 1 echo on, 2 effect off and both decks silent (an idle mixer).
void MixerTwoChannels(benchmark::State& state) {
    AudioContext ctx;
    Mixer mixer(ctx);
    DeckSeno a, b;
    mixer.addChannel(a, 0);
    mixer.addChannel(b, 1);
    const auto caso = state.range(0);
    if (caso == 2) {
        a.out.amplitude = b.out.amplitude = 0;
    } else {
        mixer.fx.setType(caso == 0 ? "reverb" : "echo");
        mixer.fx.setOn(true);
    }
    BlocoDeAudio master, fone;
    auto quantum = [&] {
        ctx.beginQuantum();
        master.clear(2);
        fone.clear(2);
        mixer.render(Quantum{ctx.quantumFrame(), ctx.quantumTime(), ctx.sampleRate()}, master, fone);
        ctx.endQuantum();
    };
    for (int i = 0; i < 2000; ++i)
        quantum();  // past every approach and the first blocks of the reverb
    for (auto _ : state) {
        quantum();
        benchmark::DoNotOptimize(master.data[0][0]);
    }
    state.SetLabel(caso == 0 ? "reverb" : caso == 1 ? "echo" : "idle");
    state.SetItemsProcessed(state.iterations() * kQuantumFrames);
}

}  // namespace

BENCHMARK(MixerTwoChannels)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
