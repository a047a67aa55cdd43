// Cost of each unit per 128-frame quantum, and of the reverb's convolver with
// a 2.4 s stereo response (the budget: under 2 % of one core in real time,
// about 58 µs per quantum).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <memory>
#include <numbers>
#include <random>

#include "engine/AnalyserNode.h"
#include "engine/Biquad.h"
#include "engine/BufferPlayer.h"
#include "engine/ChannelMerger.h"
#include "engine/ChannelSplitter.h"
#include "engine/Convolver.h"
#include "engine/DelayLine.h"
#include "engine/DynamicsCompressor.h"
#include "engine/Gain.h"
#include "engine/Oscillator.h"
#include "engine/WaveShaper.h"

using namespace zunda::engine;

namespace {

// A stereo block of noise-like music level.
BlocoDeAudio entrada() {
    BlocoDeAudio b;
    b.clear(2);
    b.silent = false;
    std::mt19937 g(1);
    std::uniform_real_distribution<float> u(-0.5f, 0.5f);
    for (auto& c : b.data)
        for (float& v : c)
            v = u(g);
    return b;
}

// CPU time of the calling thread, in seconds (immune to other processes' load).
double cpu() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// Runs one quantum per iteration: commands, the unit, the clock. Counter
// "nucleo%": the share of one core the unit takes in real time.
template <typename F>
void porQuantum(benchmark::State& state, AudioContext& ctx, F&& f) {
    const double t0 = cpu();
    for (auto _ : state) {
        ctx.beginQuantum();
        f();
        ctx.endQuantum();
    }
    const double porQuantum = (cpu() - t0) / static_cast<double>(state.iterations());
    state.counters["nucleo%"] = 100 * porQuantum / (kQuantumFrames / kSampleRate);
}

void BM_Gain(benchmark::State& state) {
    AudioContext ctx;
    Gain g(ctx, 0.5f);
    BlocoDeAudio in = entrada(), out;
    porQuantum(state, ctx, [&] { g.process(in, out); });
}
BENCHMARK(BM_Gain);

void BM_GainAutomated(benchmark::State& state) {
    AudioContext ctx;
    Gain g(ctx, 0.0f);
    BlocoDeAudio in = entrada(), out;
    porQuantum(state, ctx, [&] {
        // A fresh target every quantum keeps the per-sample path busy.
        g.gain.setTargetAtTimeNow(static_cast<float>(ctx.quantumFrame() & 1), ctx.quantumTime(), 0.005);
        g.process(in, out);
    });
}
BENCHMARK(BM_GainAutomated);

void BM_Biquad(benchmark::State& state) {
    AudioContext ctx;
    Biquad f(ctx, Biquad::Type::Peaking);
    f.frequency.setValue(1000);
    f.gain.setValue(4);
    BlocoDeAudio in = entrada(), out;
    porQuantum(state, ctx, [&] { f.process(in, out); });
}
BENCHMARK(BM_Biquad);

void BM_BiquadSweeping(benchmark::State& state) {
    AudioContext ctx;
    Biquad f(ctx, Biquad::Type::Lowpass);
    f.Q.setValue(6);
    BlocoDeAudio in = entrada(), out;
    porQuantum(state, ctx, [&] {
        f.frequency.setTargetAtTimeNow((ctx.quantumFrame() & 128) ? 300.0f : 8000.0f, ctx.quantumTime(), 0.01);
        f.process(in, out);
    });
}
BENCHMARK(BM_BiquadSweeping);

void BM_DelayLine(benchmark::State& state) {
    AudioContext ctx;
    DelayLine d(ctx, 4.0);
    d.delayTime.setValue(0.46875f);
    BlocoDeAudio in = entrada(), out;
    porQuantum(state, ctx, [&] { d.process(in, out); });
}
BENCHMARK(BM_DelayLine);

void BM_DelayLineModulated(benchmark::State& state) {
    AudioContext ctx;
    DelayLine d(ctx, 0.05);
    Oscillator lfo(ctx, Oscillator::Type::Sine, 2.133f);
    lfo.start();
    BlocoDeAudio mod, in = entrada(), out;
    d.delayTime.setValue(0.004f);
    d.delayTime.connect(&mod);
    porQuantum(state, ctx, [&] {
        lfo.process(mod);
        for (float& v : mod.data[0])
            v *= 0.0025f;
        d.process(in, out);
    });
}
BENCHMARK(BM_DelayLineModulated);

void BM_WaveShaper(benchmark::State& state) {
    AudioContext ctx;
    WaveShaper w(ctx);
    std::vector<float> curva(4096);
    for (std::size_t i = 0; i < curva.size(); ++i) {
        const float x = -1.0f + 2.0f * static_cast<float>(i) / 4095.0f;
        curva[i] = std::round(x * 128.0f) / 128.0f;
    }
    w.setCurve(curva);
    BlocoDeAudio in = entrada(), out;
    porQuantum(state, ctx, [&] { w.process(in, out); });
}
BENCHMARK(BM_WaveShaper);

void BM_Oscillator(benchmark::State& state) {
    AudioContext ctx;
    Oscillator o(ctx, Oscillator::Type::Sine, 0.5f);
    o.start();
    BlocoDeAudio out;
    porQuantum(state, ctx, [&] { o.process(out); });
}
BENCHMARK(BM_Oscillator);

void BM_Compressor(benchmark::State& state) {
    AudioContext ctx;
    DynamicsCompressor c(ctx);
    c.threshold.setValue(-1.5f);
    c.knee.setValue(0);
    c.ratio.setValue(20);
    c.attack.setValue(0.002f);
    c.release.setValue(0.12f);
    BlocoDeAudio in = entrada(), out;
    porQuantum(state, ctx, [&] { c.process(in, out); });
}
BENCHMARK(BM_Compressor);

void BM_Analyser(benchmark::State& state) {
    AudioContext ctx;
    AnalyserNode a(ctx, 2048);
    BlocoDeAudio in = entrada();
    porQuantum(state, ctx, [&] { a.process(in); });
}
BENCHMARK(BM_Analyser);

void BM_SplitterAndMerger(benchmark::State& state) {
    AudioContext ctx;
    BlocoDeAudio in = entrada(), l, r, out;
    porQuantum(state, ctx, [&] {
        ChannelSplitter::process(in, l, r);
        ChannelMerger::process(r, l, out);
    });
}
BENCHMARK(BM_SplitterAndMerger);

void BM_BufferPlayer(benchmark::State& state) {
    AudioContext ctx;
    BufferPlayer p(ctx);
    auto ruido = std::make_shared<AudioBuffer>(1, 88200);
    std::mt19937 g(2);
    std::uniform_real_distribution<float> u(-1, 1);
    for (float& v : ruido->channels[0])
        v = u(g);
    p.setBuffer(ruido);
    p.setLoop(true);
    p.start();
    BlocoDeAudio out;
    porQuantum(state, ctx, [&] { p.process(out); });
}
BENCHMARK(BM_BufferPlayer);

// The reverb: makeReverb's 2.4 s stereo noise with its decay, normalised.
std::shared_ptr<AudioBuffer> reverb24() {
    const auto len = static_cast<std::size_t>(kSampleRate * 2.4);
    auto ir = std::make_shared<AudioBuffer>(2, len);
    std::mt19937 g(3);
    std::uniform_real_distribution<float> u(-1, 1);
    for (auto& c : ir->channels)
        for (std::size_t i = 0; i < len; ++i)
            c[i] = u(g) * static_cast<float>(std::pow(1.0 - static_cast<double>(i) / static_cast<double>(len), 2.6));
    return ir;
}

void BM_ConvolverReverb24Stereo(benchmark::State& state) {
    AudioContext ctx;
    Convolver conv(ctx);
    conv.setBuffer(reverb24());
    BlocoDeAudio in = entrada(), out;
    porQuantum(state, ctx, [&] { conv.process(in, out); });
}
BENCHMARK(BM_ConvolverReverb24Stereo)->MinTime(2.0);

// The dearest single quantum of the reverb over its longest cycle (64 quanta):
// the spread of the large partitions' work keeps it near the average.
void BM_ConvolverReverb24StereoWorstQuantum(benchmark::State& state) {
    AudioContext ctx;
    Convolver conv(ctx);
    conv.setBuffer(reverb24());
    BlocoDeAudio in = entrada(), out;
    for (auto _ : state) {
        double pior = 0;
        for (int q = 0; q < 64; ++q) {
            const double t0 = cpu();
            ctx.beginQuantum();
            conv.process(in, out);
            ctx.endQuantum();
            pior = std::max(pior, cpu() - t0);
        }
        state.SetIterationTime(pior);
    }
}
BENCHMARK(BM_ConvolverReverb24StereoWorstQuantum)->UseManualTime()->Iterations(200);

}  // namespace

// Silence through units whose tails have ended: what idle effects cost.
void BM_IdleConvolverReverb24Stereo(benchmark::State& state) {
    AudioContext ctx;
    Convolver conv(ctx);
    conv.setBuffer(reverb24());
    BlocoDeAudio silencio, out;
    silencio.clear(2);
    porQuantum(state, ctx, [&] { conv.process(silencio, out); });
}
BENCHMARK(BM_IdleConvolverReverb24Stereo);

void BM_IdleBiquad(benchmark::State& state) {
    AudioContext ctx;
    Biquad f(ctx, Biquad::Type::Peaking);
    BlocoDeAudio silencio, out;
    silencio.clear(2);
    porQuantum(state, ctx, [&] { f.process(silencio, out); });
}
BENCHMARK(BM_IdleBiquad);
