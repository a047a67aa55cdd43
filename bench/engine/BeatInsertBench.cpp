// The DJM's BEAT FX insert per quantum (128 frames, 2.9 ms of audio at
// 44.1 kHz) with each effect on over a playing programme, and idle (OFF, its
// tail ended, silent programme).
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <numbers>

#include "engine/AudioContext.h"
#include "engine/djm/BeatInsert.h"

using namespace zunda::engine;
using namespace zunda::engine::djm;

namespace {

constexpr std::array<const char*, 15> kEfeitos{"delay",    "echo",   "pingpong",   "spiral", "reverb",
                                               "trans",    "filter", "flanger",    "phaser", "pitch",
                                               "sliproll", "roll",   "vinylbrake", "helix",  "idle"};

void BeatInsertEffect(benchmark::State& state) {
    AudioContext ctx;
    BeatFX fx(ctx);
    BeatInsert ins(ctx, fx);
    const std::string efeito = kEfeitos[static_cast<std::size_t>(state.range(0))];
    const bool ocioso = efeito == "idle";
    ConfiguracaoBeat e;
    e.efeito = ocioso ? "echo" : efeito;
    e.beats = 0.5;
    e.T = 60.0 / 128 * e.beats;
    e.pct = efeito == "pitch" ? std::optional<double>(50) : std::nullopt;
    e.nivel = 0.7;
    e.on = !ocioso;
    e.reiniciar = true;
    ins.configurar(e);
    BlocoDeAudio in, out;
    std::int64_t frame = 0;
    auto quantum = [&] {
        ctx.beginQuantum();
        in.clear(2);
        if (!ocioso) {
            for (int i = 0; i < kQuantumFrames; ++i)
                in.data[0][i] = in.data[1][i] =
                    0.5f * std::sin(2 * std::numbers::pi_v<float> * static_cast<float>((frame + i) % 100) / 100.0f);
            in.silent = false;
        }
        frame += kQuantumFrames;
        ins.process(in, out);
        ctx.endQuantum();
    };
    for (int i = 0; i < 2000; ++i)
        quantum();  // past every approach and, idle, past every tail
    for (auto _ : state) {
        quantum();
        benchmark::DoNotOptimize(out.data[0][0]);
    }
    state.SetLabel(efeito);
    state.SetItemsProcessed(state.iterations() * kQuantumFrames);
}

}  // namespace

BENCHMARK(BeatInsertEffect)->DenseRange(0, 14)->Unit(benchmark::kMicrosecond);
