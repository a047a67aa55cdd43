// Delay lines: exact and fractional delays, a modulated delay time, and a
// feedback loop closed sample by sample with a delay shorter than a quantum.
#include <gtest/gtest.h>

#include "Renderizar.h"
#include "engine/DelayLine.h"
#include "engine/Oscillator.h"

using namespace zunda::engine;
using namespace zunda::engine::teste;

TEST(DelayLine, DelaysByWholeAndFractionalSamples) {
    struct Caso {
        double amostras;
        int em;
        float a, b;  // expected at `em` and `em + 1`
    };
    for (const Caso& c : {Caso{300, 300, 1, 0}, Caso{0, 0, 1, 0}, Caso{20.25, 20, 0.75f, 0.25f}}) {
        AudioContext ctx;
        DelayLine d(ctx, 1.0);
        d.delayTime.setValue(static_cast<float>(c.amostras / kSampleRate));
        const auto r = renderizar(ctx, 1024, [&](const Quantum& q, BlocoDeAudio& m, BlocoDeAudio&) {
            BlocoDeAudio x;
            impulso(q, x);
            d.process(x, m);
        });
        const auto& y = r.master.channels[0];
        EXPECT_NEAR(y[static_cast<std::size_t>(c.em)], c.a, 1e-4) << c.amostras;
        EXPECT_NEAR(y[static_cast<std::size_t>(c.em) + 1], c.b, 1e-4) << c.amostras;
        double soma = 0;
        for (float v : y)
            soma += v;
        EXPECT_NEAR(soma, 1.0, 1e-4);  // nothing else comes out
    }
}

TEST(DelayLine, LfoOnTheDelayTimeSweepsTheDelay) {
    // The flanger's arrangement: 4 ms ± 2.5 ms driven by a sine LFO.
    AudioContext ctx;
    DelayLine d(ctx, 0.05);
    Oscillator lfo(ctx, Oscillator::Type::Sine, 5.0f);
    BlocoDeAudio lfoOut, lfoScaled;
    d.delayTime.setValue(0.004f);
    d.delayTime.connect(&lfoScaled);
    lfo.start(0);
    std::vector<float> atraso;  // the delay seen by clicks every 441 frames
    const auto r = renderizar(ctx, 44100, [&](const Quantum& q, BlocoDeAudio& m, BlocoDeAudio&) {
        lfo.process(lfoOut);
        lfoScaled.copyFrom(lfoOut);
        for (float& v : lfoScaled.data[0])
            v *= 0.0025f;
        BlocoDeAudio x;
        x.clear(1);
        for (int i = 0; i < kQuantumFrames; ++i)
            x.data[0][i] = static_cast<float>(q.frame + i);  // a ramp
        x.silent = false;
        d.process(x, m);
    });
    // Input is the frame index, so output = index − delay in frames.
    const auto& y = r.master.channels[0];
    double menor = 1e9, maior = 0;
    for (std::size_t n = 4410; n < y.size(); ++n) {
        const double frames = static_cast<double>(n) - y[n];
        menor = std::min(menor, frames);
        maior = std::max(maior, frames);
    }
    EXPECT_NEAR(menor / kSampleRate, 0.0015, 2e-5);
    EXPECT_NEAR(maior / kSampleRate, 0.0065, 2e-5);
}

TEST(DelayLine, FeedbackLoopRepeatsEveryDelayWithNoQuantumMinimum) {
    AudioContext ctx;
    DelayLine d(ctx, 0.1);
    d.delayTime.setValue(10.0f / kSampleRate);  // 10 samples: far below one quantum
    const float fb = 0.5f;
    const auto r = renderizar(ctx, 256, [&](const Quantum& q, BlocoDeAudio& m, BlocoDeAudio&) {
        BlocoDeAudio x;
        impulso(q, x, 3);
        d.begin();
        m.clear(1);
        for (int i = 0; i < kQuantumFrames; ++i) {
            const float y = d.read(0, i);
            d.write(0, i, x.data[0][i] + fb * y);
            m.data[0][i] = y;
        }
        d.end();
        m.silent = false;
    });
    const auto& y = r.master.channels[0];
    for (int k = 1; k <= 20; ++k) {
        EXPECT_NEAR(y[static_cast<std::size_t>(3 + 10 * k)], std::pow(fb, k - 1), 1e-6) << k;
        EXPECT_NEAR(y[static_cast<std::size_t>(3 + 10 * k + 1)], 0.0,
                    1e-6);  // the float delay time is 10 samples to 1e-7
    }
}

TEST(DelayLine, TailEndsSilentAfterTheMaximumDelay) {
    AudioContext ctx;
    DelayLine d(ctx, 0.01);
    d.delayTime.setValue(0.005f);
    bool silencioso = false;
    renderizar(ctx, 4096, [&](const Quantum& q, BlocoDeAudio& m, BlocoDeAudio&) {
        BlocoDeAudio x;
        impulso(q, x, 0);
        d.process(x, m);
        silencioso = m.silent;
    });
    EXPECT_TRUE(silencioso);
}
