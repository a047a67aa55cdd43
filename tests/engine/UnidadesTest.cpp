// The small units rendered offline: wave shaper, oscillator, gain with
// audio-rate modulation, analyser bytes, splitter and merger, buffer player.
#include <gtest/gtest.h>

#include "Renderizar.h"
#include "engine/AnalyserNode.h"
#include "engine/BufferPlayer.h"
#include "engine/ChannelMerger.h"
#include "engine/ChannelSplitter.h"
#include "engine/Gain.h"
#include "engine/Oscillator.h"
#include "engine/WaveShaper.h"

using namespace zunda::engine;
using namespace zunda::engine::teste;

TEST(WaveShaper, LinearInterpolationOverTheCurveAndItsEnds) {
    const std::vector<float> curva = {0, 0, 1, 1};  // the trans effect's square-to-gate curve
    struct Caso {
        float x, y;
    };
    for (const Caso& c : {Caso{-1, 0}, Caso{-2, 0}, Caso{0, 0.5f}, Caso{1.0f / 6, 0.75f}, Caso{1, 1}, Caso{3, 1},
                          Caso{-1.0f / 3, 0}, Caso{1.0f / 3, 1}})
        EXPECT_NEAR(WaveShaper::shape(curva, c.x), c.y, 1e-6) << c.x;
    EXPECT_EQ(WaveShaper::shape(curva, std::nanf("")), 0.0f);
}

TEST(WaveShaper, ProcessesBlocksAndTurnsSilenceIntoTheCurveAtZero) {
    AudioContext ctx;
    WaveShaper w(ctx);
    std::vector<float> dobra(2049);  // the pitch shifter's folding curve
    for (std::size_t i = 0; i < dobra.size(); ++i) {
        const float x = -1.0f + 2.0f * static_cast<float>(i) / 2048.0f;
        dobra[i] = x < 0 ? x + 1 : x - 1;
    }
    w.setCurve(dobra);
    BlocoDeAudio som, silencio;
    renderizar(ctx, 256, [&](const Quantum& q, BlocoDeAudio&, BlocoDeAudio&) {
        BlocoDeAudio x;
        x.clear(1);
        x.silent = false;
        for (int i = 0; i < kQuantumFrames; ++i)
            x.data[0][i] = -0.5f + static_cast<float>(i) / 256.0f;
        if (q.frame == 0) w.process(x, som);
        x.clear(1);
        if (q.frame == kQuantumFrames) w.process(x, silencio);
    });
    EXPECT_NEAR(som.data[0][0], 0.5f, 1e-3);  // −0.5 folds to +0.5
    EXPECT_NEAR(som.data[0][127], 0.5f + 127.0f / 256.0f, 1e-3);
    EXPECT_FALSE(silencio.silent);
    EXPECT_NEAR(silencio.data[0][5], -1.0f, 1e-3);  // 0 lies on the curve's step: −1
}

TEST(Oscillator, FrequencyByZeroCrossingsAndDetune) {
    struct Caso {
        Oscillator::Type tipo;
        float freq, detune;
        double esperada;
    };
    for (const Caso& c :
         {Caso{Oscillator::Type::Sine, 440, 0, 440}, Caso{Oscillator::Type::Square, 2.133f, 0, 2.133},
          Caso{Oscillator::Type::Sawtooth, 16.7f, 0, 16.7}, Caso{Oscillator::Type::Sine, 500, 1200, 1000},
          Caso{Oscillator::Type::Sine, 0.5f, -1200, 0.25}}) {
        AudioContext ctx;
        Oscillator o(ctx, c.tipo, c.freq);
        o.detune.setValue(c.detune);
        o.start(0);
        const std::size_t n = static_cast<std::size_t>(kSampleRate * 8);
        const auto r = renderizar(ctx, n, [&](const Quantum&, BlocoDeAudio& m, BlocoDeAudio&) { o.process(m); });
        const int cruz = cruzamentos(r.master.channels[0], 0, n);
        EXPECT_NEAR(cruz / 8.0, c.esperada, 1.0 / 8 + 1e-9) << static_cast<int>(c.tipo) << " " << c.freq;
    }
}

TEST(Oscillator, ShapesOverOneCycleAndSilenceBeforeStart) {
    AudioContext ctx;
    Oscillator serra(ctx, Oscillator::Type::Sawtooth, static_cast<float>(kSampleRate / 64));
    Oscillator quad(ctx, Oscillator::Type::Square, static_cast<float>(kSampleRate / 64));
    serra.start(128 / kSampleRate);
    quad.start(128 / kSampleRate);
    BlocoDeAudio s, q0;
    bool antesSilencio = false;
    renderizar(ctx, 256, [&](const Quantum& q, BlocoDeAudio&, BlocoDeAudio&) {
        serra.process(s);
        quad.process(q0);
        if (q.frame == 0) antesSilencio = s.silent && q0.silent;
    });
    EXPECT_TRUE(antesSilencio);
    // 64 samples per cycle: the saw rises 0 → 1 over the first half, jumps to −1, rises to 0.
    EXPECT_NEAR(s.data[0][0], 0.0f, 1e-6);
    EXPECT_NEAR(s.data[0][16], 0.5f, 1e-6);
    EXPECT_NEAR(s.data[0][32], -1.0f, 1e-6);
    EXPECT_NEAR(s.data[0][48], -0.5f, 1e-6);
    EXPECT_EQ(q0.data[0][10], 1.0f);
    EXPECT_EQ(q0.data[0][40], -1.0f);
}

TEST(Gain, SquareWaveOnTheGainGatesTheSignal) {
    // The trans effect: gain 1 − n plus a 0/1 square times n.
    AudioContext ctx;
    Oscillator quadrada(ctx, Oscillator::Type::Square, 4.0f);  // a 0.25 s step
    WaveShaper porta(ctx);
    porta.setCurve({0, 0, 1, 1});
    Gain g(ctx, 0.0f);  // 1 − n with n = 1
    BlocoDeAudio onda, zeroUm;
    g.gain.connect(&zeroUm);
    quadrada.start(0);
    const auto r = renderizar(ctx, 44100, [&](const Quantum& q, BlocoDeAudio& m, BlocoDeAudio&) {
        quadrada.process(onda);
        porta.process(onda, zeroUm);
        BlocoDeAudio x;
        x.clear(1);
        x.silent = false;
        std::fill(x.data[0], x.data[0] + kQuantumFrames, 0.5f);
        (void)q;
        g.process(x, m);
    });
    const auto& y = r.master.channels[0];
    EXPECT_NEAR(y[1000], 0.5f, 1e-6);  // first half of the step: open
    EXPECT_NEAR(y[6000], 0.0f, 1e-6);  // second half: shut
    EXPECT_NEAR(y[12000], 0.5f, 1e-6);
}

TEST(AnalyserNode, BytesAndFloatsOfTheNewestWindow) {
    struct Caso {
        float x;
        int byte;
    };
    for (const Caso& c : {Caso{0, 128}, Caso{0.5f, 192}, Caso{-1, 0}, Caso{1, 255}, Caso{-0.999f, 0}, Caso{-2, 0},
                          Caso{0.99f, 254}, Caso{-0.5f, 64}, Caso{1e-4f, 128}, Caso{-1e-4f, 127}})
        EXPECT_EQ(AnalyserNode::toByte(c.x), c.byte) << c.x;

    AudioContext ctx;
    AnalyserNode a(ctx, 256);
    renderizar(ctx, 3 * kQuantumFrames, [&](const Quantum& q, BlocoDeAudio& m, BlocoDeAudio&) {
        BlocoDeAudio x;
        x.clear(2);
        x.silent = false;
        for (int i = 0; i < kQuantumFrames; ++i) {
            x.data[0][i] = static_cast<float>(q.frame + i) / 1000.0f;
            x.data[1][i] = 0;  // the window holds the mono mix: half the left
        }
        a.process(x, m);
    });
    std::vector<float> janela(300, -9);
    a.getFloatTimeDomainData(janela.data(), 300);  // only fftSize samples are written
    EXPECT_FLOAT_EQ(janela[0], 128.0f / 2000.0f);
    EXPECT_FLOAT_EQ(janela[255], 383.0f / 2000.0f);
    EXPECT_EQ(janela[256], -9.0f);
    std::vector<std::uint8_t> bytes(256);
    a.getByteTimeDomainData(bytes.data(), 256);
    EXPECT_EQ(bytes[255], AnalyserNode::toByte(383.0f / 2000.0f));
}

TEST(ChannelRouting, SplitThenMergeIsTheIdentityAndMonoLeavesTheRightSilent) {
    BlocoDeAudio x, l, r, y;
    x.clear(2);
    x.silent = false;
    for (int i = 0; i < kQuantumFrames; ++i) {
        x.data[0][i] = static_cast<float>(i);
        x.data[1][i] = -static_cast<float>(i);
    }
    ChannelSplitter::process(x, l, r);
    ChannelMerger::process(l, r, y);
    EXPECT_EQ(y.channels, 2);
    EXPECT_EQ(y.data[0][7], 7.0f);
    EXPECT_EQ(y.data[1][7], -7.0f);
    x.channels = 1;
    ChannelSplitter::process(x, l, r);
    EXPECT_FALSE(l.silent);
    EXPECT_TRUE(r.silent);
    // A stereo block into one merger input counts as its mono mix.
    BlocoDeAudio estereo;
    estereo.clear(2);
    estereo.silent = false;
    estereo.data[0][0] = 1;
    estereo.data[1][0] = 0;
    BlocoDeAudio vazio;
    vazio.clear(1);
    ChannelMerger::process(estereo, vazio, y);
    EXPECT_EQ(y.data[0][0], 0.5f);
    EXPECT_EQ(y.data[1][0], 0.0f);
}

TEST(BufferPlayer, LoopsTheWholeBufferFromItsStartTime) {
    AudioContext ctx;
    BufferPlayer p(ctx);
    auto rampa = std::make_shared<AudioBuffer>(1, 100);
    for (int i = 0; i < 100; ++i)
        rampa->channels[0][static_cast<std::size_t>(i)] = static_cast<float>(i);
    p.setBuffer(rampa);
    p.setLoop(true);
    p.start(50 / kSampleRate);
    const auto r = renderizar(ctx, 1000, [&](const Quantum&, BlocoDeAudio& m, BlocoDeAudio&) { p.process(m); });
    const auto& y = r.master.channels[0];
    EXPECT_EQ(y[49], 0.0f);
    for (std::size_t n : {50ul, 149ul, 150ul, 951ul})
        EXPECT_EQ(y[n], static_cast<float>((n - 50) % 100)) << n;
}

TEST(BufferPlayer, PlaysOnceAndStopsAtTheEnd) {
    AudioContext ctx;
    BufferPlayer p(ctx);
    auto uns = std::make_shared<AudioBuffer>(2, 200);
    for (auto& c : uns->channels)
        std::fill(c.begin(), c.end(), 1.0f);
    p.setBuffer(uns);
    p.start(0);
    bool silencioDepois = false;
    const auto r = renderizar(ctx, 1024, [&](const Quantum& q, BlocoDeAudio& m, BlocoDeAudio&) {
        p.process(m);
        if (q.frame >= 256) silencioDepois = m.silent;
    });
    EXPECT_EQ(r.master.channels[1][199], 1.0f);
    EXPECT_EQ(r.master.channels[1][200], 0.0f);
    EXPECT_TRUE(silencioDepois);
}
