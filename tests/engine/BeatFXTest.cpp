// The beat effect rendered offline: repeat times measured on the signal,
// tempo limits, depth and on/off, type changes and the reverb response.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

#include "MixerTestKit.h"
#include "engine/mixer/BeatFX.h"

using namespace zunda::engine;
using namespace zunda::engine::teste;

namespace {

class BeatFXTest : public ::testing::Test {
protected:
    AudioContext ctx;
    BeatFX fx{ctx};
    BlocoDeAudio entrada, saida;
    std::int64_t impulso = -1;

    Captura tocar(double segundos) {
        Captura c;
        porQuantum(ctx, quantaDe(segundos), [&](const Quantum& q) {
            entrada.clear(2);
            if (impulso >= q.frame && impulso < q.frame + kQuantumFrames) {
                entrada.data[0][impulso - q.frame] = entrada.data[1][impulso - q.frame] = 1.0f;
                entrada.silent = false;
            }
            fx.process(entrada, saida);
            c.add(saida);
        });
        return c;
    }
    // A click at the first sample of the capture.
    Captura clique(double segundos) {
        impulso = ctx.framesRendered();
        Captura c = tocar(segundos);
        impulso = -1;
        return c;
    }
};

double somaAbs(const std::vector<float>& x, std::size_t from, std::size_t to) {
    double s = 0;
    for (std::size_t n = from; n < std::min(to, x.size()); ++n)
        s += std::fabs(x[n]);
    return s;
}

}  // namespace

TEST_F(BeatFXTest, EchoRepeatsEveryBeatAndDiesAway) {
    fx.setOn(true);
    tocar(0.3);
    const Captura c = clique(10.0);
    const double beat = 0.46875 * kSampleRate;
    // Wet only: nothing before the first repeat.
    EXPECT_EQ(pico(c.l, 0, static_cast<std::size_t>(beat) - 8), 0.0);
    double anterior = 0, altura = 1e9, primeira = 0;
    for (int k = 1; k <= 8; ++k) {
        // Each repeat is the click smeared by the loop's low-pass: take the
        // centre of its energy, which the filter delays by about a sample per pass.
        const auto centro = static_cast<std::size_t>(k * beat);
        double energia = 0, momento = 0;
        for (std::size_t n = centro - 300; n < centro + 300; ++n) {
            energia += c.l[n] * c.l[n];
            momento += static_cast<double>(n) * c.l[n] * c.l[n];
        }
        const double instante = momento / energia;
        const double h = pico(c.l, centro - 300, centro + 300);
        EXPECT_NEAR(instante - anterior, beat, 3.0) << "repeat " << k;
        EXPECT_LT(h, altura) << "repeat " << k;
        EXPECT_EQ(pico(c.r, centro - 300, centro + 300), h);
        if (k == 1) primeira = h;
        anterior = instante;
        altura = h;
    }
    EXPECT_GT(primeira, 0.1);
    EXPECT_LT(pico(c.l, static_cast<std::size_t>(9.5 * kSampleRate), c.l.size()), 1e-4 * primeira);
}

TEST_F(BeatFXTest, TimeFollowsTheTempoWithinItsLimits) {
    fx.setType("delay");  // a single repeat, measured
    fx.setOn(true);
    struct {
        double bpm, beats, atraso, lfo;
    } const casos[] = {
        {128, 1, 0.46875, 128.0 / 60},
        {60, 4, 3.9, 0.25},
        {200, 1.0 / 16, 0.01875, 20},
        {128, 0, 0, 20},  // no length: no delay, the fastest sweep
    };
    for (const auto& caso : casos) {
        fx.setType("delay");  // forget the last case's click, which a longer delay would read again
        fx.setBpm(caso.bpm);
        fx.setBeats(caso.beats);
        tocar(0.4);
        EXPECT_NEAR(fx.delay.delayTime.value(), caso.atraso, 1e-5) << caso.bpm << " " << caso.beats;
        EXPECT_NEAR(fx.lfo.frequency.value(), caso.lfo, 1e-3) << caso.bpm << " " << caso.beats;
        if (caso.atraso == 0) continue;
        const Captura c = clique(caso.atraso + 0.3);
        const std::size_t p = posicaoDoPico(c.l, 0, c.l.size());
        EXPECT_NEAR(static_cast<double>(p), caso.atraso * kSampleRate, 3.0) << caso.bpm << " " << caso.beats;
        // One repeat only.
        EXPECT_LT(pico(c.l, p + 600, c.l.size()), 1e-3 * std::fabs(c.l[p])) << caso.bpm << " " << caso.beats;
    }
}

TEST_F(BeatFXTest, TempoOfZeroOrLessIsIgnored) {
    fx.setBpm(0);
    fx.setBpm(-120);
    fx.setBpm(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(fx.bpm, 128);
    tocar(0.3);
    EXPECT_NEAR(fx.delay.delayTime.value(), 0.46875, 1e-5);
}

TEST_F(BeatFXTest, DepthWhileOffSetsTheFeedbackAndOnOpensToTheNewDepth) {
    tocar(0.3);
    EXPECT_NEAR(fx.fb.gain.value(), 0.475, 1e-4);  // depth 0.5 as built
    fx.setDepth(0.8);
    tocar(0.3);
    EXPECT_NEAR(fx.fb.gain.value(), 0.64, 1e-4);
    EXPECT_EQ(fx.output.gain.value(), 0.0f);
    EXPECT_EQ(pico(clique(1.0).l, 0, SIZE_MAX), 0.0);  // still closed

    fx.setOn(true);
    tocar(0.3);
    EXPECT_NEAR(fx.output.gain.value(), 0.8, 1e-4);
    fx.setType("echo");  // forget the click heard while off
    const Captura c = clique(1.0);
    EXPECT_GT(pico(c.l, 0, c.l.size()), 0.1);

    fx.setOn(false);
    tocar(0.5);
    EXPECT_NEAR(fx.output.gain.value(), 0.0f, 1e-6);
    fx.setDepth(7);  // past the top: the top, so the echo can never run away
    EXPECT_EQ(fx.depth, 1.0);
    tocar(0.3);
    EXPECT_NEAR(fx.fb.gain.value(), 0.75, 1e-4);
}

TEST_F(BeatFXTest, UnknownTypeSilencesTheWetSignalAndTheOldTailIsCut) {
    fx.setOn(true);
    tocar(0.3);
    EXPECT_GT(pico(clique(1.0).l, 0, SIZE_MAX), 0.1);  // the echo sounds
    fx.setType("phaser");
    EXPECT_EQ(fx.type, "phaser");
    Captura c = clique(2.0);
    EXPECT_EQ(pico(c.l, 0, c.l.size()), 0.0);
    EXPECT_EQ(pico(c.r, 0, c.r.size()), 0.0);
    // Back to a known type: the repeats that were cut do not come back.
    fx.setType("echo");
    c = tocar(2.0);
    EXPECT_EQ(pico(c.l, 0, c.l.size()), 0.0);
    EXPECT_GT(pico(clique(1.0).l, 0, SIZE_MAX), 0.1);
}

TEST_F(BeatFXTest, FlangerRepeatsAroundFourMillisecondsWithItsFeedback) {
    fx.setType("flanger");
    fx.setBeats(16);  // a slow sweep, so that the delay hardly moves during one repeat
    fx.setDepth(1);
    fx.setOn(true);
    tocar(0.3);
    const Captura c = clique(0.05);
    // The sweep keeps the delay within 4 ± 2.5 ms.
    const std::size_t p = posicaoDoPico(c.l, 0, c.l.size());
    EXPECT_GE(static_cast<double>(p), 0.0015 * kSampleRate - 1);
    EXPECT_LE(static_cast<double>(p), 0.0065 * kSampleRate + 1);
    EXPECT_EQ(pico(c.l, 0, p - 1), 0.0);
    // Interpolation spreads each repeat over two samples but keeps its sum:
    // the second repeat carries 0.6 of the first.
    const double primeira = somaAbs(c.l, p - 1, p + 3);
    const double segunda = somaAbs(c.l, 2 * p - 12, 2 * p + 12);
    EXPECT_NEAR(primeira, 1.0, 0.01);
    EXPECT_NEAR(segunda / primeira, 0.6, 0.02);
}

TEST_F(BeatFXTest, MakeReverbIsAStereoNoiseUnderAFallingCurve) {
    const auto ir = BeatFX::makeReverb(ctx, 2.4);
    ASSERT_EQ(ir->numberOfChannels(), 2);
    ASSERT_EQ(ir->length(), 105840u);
    EXPECT_EQ(ir->sampleRate, kSampleRate);
    const auto& l = ir->channels[0];
    const auto& r = ir->channels[1];
    double correlacao = 0, ll = 0, rr = 0;
    for (std::size_t i = 0; i < l.size(); ++i) {
        ASSERT_LE(std::fabs(l[i]), 1.0f);
        correlacao += l[i] * r[i];
        ll += l[i] * l[i];
        rr += r[i] * r[i];
    }
    EXPECT_LT(std::fabs(correlacao) / std::sqrt(ll * rr), 0.05);  // independent noise per side
    // Uniform noise has RMS 1/√3; the curve (1 − x)^2.6 scales it.
    for (double x : {0.05, 0.3, 0.6}) {
        const auto from = static_cast<std::size_t>(x * 105840);
        double soma = 0;
        for (std::size_t i = from; i < from + 2000; ++i)
            soma += l[i] * l[i];
        const double esperado = std::pow(1 - (x + 1000.0 / 105840), 2.6) / std::sqrt(3.0);
        EXPECT_NEAR(std::sqrt(soma / 2000) / esperado, 1.0, 0.08) << x;
    }
    EXPECT_LT(pico(l, 105840 - 200, l.size()), 1e-6);
}

TEST_F(BeatFXTest, ReverbIsAWideTailThatEndsInSilence) {
    fx.setType("reverb");
    fx.setOn(true);
    tocar(0.3);
    const Captura c = clique(4.0);
    const auto meio = static_cast<std::size_t>(1.0 * kSampleRate);
    EXPECT_GT(pico(c.l, 0, meio), 1e-3);
    EXPECT_GT(pico(c.l, meio, 2 * meio), 1e-5);  // still ringing after a second
    double lr = 0, ll = 0, rr = 0;
    for (std::size_t i = 0; i < meio; ++i) {
        lr += c.l[i] * c.r[i];
        ll += c.l[i] * c.l[i];
        rr += c.r[i] * c.r[i];
    }
    EXPECT_LT(std::fabs(lr) / std::sqrt(ll * rr), 0.2);
    // After the response and the convolution's blocks have passed, the effect is idle.
    const auto quietos = static_cast<std::size_t>(quantaDe(3.5));
    for (std::size_t k = quietos; k < c.silencioso.size(); ++k)
        ASSERT_TRUE(c.silencioso[k]) << k;
}

TEST_F(BeatFXTest, SettingTheTypeAgainCutsTheReverbTail) {
    fx.setType("reverb");
    fx.setOn(true);
    tocar(0.3);
    EXPECT_GT(pico(clique(0.5).l, 0, SIZE_MAX), 1e-3);  // the tail rings on past this
    fx.setType("reverb");
    const Captura c = tocar(2.0);
    EXPECT_EQ(pico(c.l, 0, SIZE_MAX), 0.0);
    EXPECT_EQ(pico(c.r, 0, SIZE_MAX), 0.0);
    EXPECT_GT(pico(clique(0.5).l, 0, SIZE_MAX), 1e-3);  // and it still works
}

TEST_F(BeatFXTest, IdleEffectsReportSilenceOnceTheirTailsEnd) {
    fx.setOn(true);
    for (const char* tipo : {"echo", "delay", "flanger"}) {
        fx.setType(tipo);
        tocar(0.1);
        const Captura c = clique(20.0);
        EXPECT_NE(std::count(c.silencioso.begin(), c.silencioso.end(), false), 0) << tipo;
        EXPECT_TRUE(c.silencioso.back()) << tipo;
    }
}
