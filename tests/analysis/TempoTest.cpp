#include "analysis/Tempo.h"

#include <gtest/gtest.h>

#include <cmath>

#include "Batidas.h"
#include "Sinais.h"

using namespace zunda::analysis;
using zunda::testing::clickTrack;
using zunda::testing::groove;

namespace {

constexpr double kSr = 44100;

}  // namespace

TEST(OnsetEnvelope, OneValuePerFullHopNormalisedToOne) {
    const auto x = clickTrack(120, 5.0, kSr, 0.25);
    const auto env = onsetEnvelope(std::span(x).first(512 * 100 + 300), kSr);
    ASSERT_EQ(env.size(), 100u);
    double maior = 0;
    for (double v : env) {
        EXPECT_GE(v, 0.0);
        maior = std::max(maior, v);
    }
    EXPECT_DOUBLE_EQ(maior, 1.0);
    // Clicks every 0.5 s from 0.25 s: the onsets sit in the frames holding them.
    for (double t = 0.25; t < 100 * 512 / kSr; t += 0.5) {
        const auto f = static_cast<std::size_t>(t * kSr / 512);
        EXPECT_GT(std::max(env[f], env[f + 1]), 0.5) << "clique em " << t << " s";
    }
    EXPECT_LT(env[5], 0.05);
}

// A one-minute track at each tempo, click and groove, with the first beat
// somewhere inside the first period: the tempo within 0.05 BPM and the first
// beat within one onset frame (512 samples).
TEST(DetectTempo, FindsTempoAndFirstBeat) {
    struct Caso {
        double bpm;
        double primeiroSeg;
    };
    const Caso casos[] = {{90, 0.31}, {122.5, 0.123}, {128, 0.0}, {140, 0.2}, {174, 0.05}};
    for (const Caso& c : casos) {
        for (bool comGroove : {false, true}) {
            SCOPED_TRACE(std::to_string(c.bpm) + (comGroove ? " groove" : " cliques"));
            const auto x =
                comGroove ? groove(c.bpm, 64, kSr, c.primeiroSeg) : clickTrack(c.bpm, 64, kSr, c.primeiroSeg);
            const TempoRecord r = detectTempo(x, kSr);
            EXPECT_NEAR(r.bpm, c.bpm, 0.05);
            // The phase wraps into the first period: a beat right at the start may be
            // reported one period later, on the same grid.
            const double periodo = 60 / c.bpm * kSr;
            const double erro = std::remainder(r.firstBeat - c.primeiroSeg * kSr, periodo);
            EXPECT_LE(std::abs(erro), 512) << "first beat " << r.firstBeat;
            EXPECT_GE(r.firstBeat, 0);
            EXPECT_LT(r.firstBeat, 60 / r.bpm * kSr) << "within the first beat period";
            EXPECT_GT(r.confidence, 0.3);
            EXPECT_LE(r.confidence, 1.0);
            EXPECT_DOUBLE_EQ(r.bpm, std::round(r.bpm * 100) / 100) << "two decimals";
        }
    }
}

TEST(DetectTempo, LessThanEightSecondsOfFramesHasNoTempo) {
    // 690 frames of 512 samples is the minimum at 44.1 kHz.
    const auto x = clickTrack(128, 9, kSr);
    const TempoRecord curto = detectTempo(std::span(x).first(689 * 512 + 511), kSr);
    EXPECT_EQ(curto.bpm, 0);
    EXPECT_EQ(curto.firstBeat, 0);
    EXPECT_EQ(curto.confidence, 0);
    EXPECT_NEAR(detectTempo(std::span(x).first(690 * 512), kSr).bpm, 128, 0.5);
    EXPECT_EQ(detectTempo({}, kSr).bpm, 0);
}

// Without a single onset there is nothing to measure a tempo from.
TEST(DetectTempo, SilenceHasNoTempo) {
    const std::vector<float> silencio(static_cast<std::size_t>(20 * kSr), 0.0f);
    const TempoRecord r = detectTempo(silencio, kSr);
    EXPECT_EQ(r.bpm, 0);
    EXPECT_EQ(r.confidence, 0);
}

// Periods outside 82..175 BPM are folded by octaves before the comb refines them.
TEST(DetectTempo, FoldsIntoTheDanceRange) {
    struct Caso {
        double tocado;
        double esperado;
    };
    // 59 BPM: the autocorrelation tops out at its longest lag (87 frames, 59.40 BPM),
    // folded to 118.80; the comb then finds 118 within its ±1.5 %. 206.72 BPM is a
    // period of exactly 25 frames, the shortest lag, folded to 103.36.
    const Caso casos[] = {{190, 95}, {200, 100}, {206.71875, 103.36}, {60, 120}, {59, 118}, {70, 140}};
    for (const Caso& c : casos) {
        const TempoRecord r = detectTempo(clickTrack(c.tocado, 70, kSr, 0.1), kSr);
        EXPECT_NEAR(r.bpm, c.esperado, 0.05) << c.tocado;
    }
}

// The grid sits on the attack of the beats, whatever leads them: a kick, a
// plucked bass, pads swelling in over 30 ms, a kick after seconds of silence.
// The first beat lies within 5 ms of the known attack (on the same grid), and
// the tempo is the played one to the hundredth.
TEST(DetectTempo, TheFirstBeatSitsOnTheAttack) {
    using zunda::testing::Conducao;
    struct Caso {
        double bpm;
        double primeiroSeg;
    };
    const Caso casos[] = {{92, 0.291}, {124, 0.013}, {128, 0.137}, {172, 0.2}};
    for (Conducao c : {Conducao::Bumbo, Conducao::Baixo, Conducao::Pad, Conducao::Silencio}) {
        for (const Caso& k : casos) {
            SCOPED_TRACE(zunda::testing::nomeDe(c) + " " + std::to_string(k.bpm));
            const TempoRecord r = detectTempo(zunda::testing::conduzida(c, k.bpm, 40, kSr, k.primeiroSeg), kSr);
            EXPECT_NEAR(r.bpm, k.bpm, 0.011);
            const double periodo = 60 / r.bpm * kSr;
            const double erroMs = std::remainder(r.firstBeat - k.primeiroSeg * kSr, periodo) / kSr * 1000;
            EXPECT_LE(std::abs(erroMs), 5.0) << "first beat " << r.firstBeat;
            EXPECT_GE(r.firstBeat, 0);
            EXPECT_LT(r.firstBeat, periodo);
            EXPECT_EQ(r.firstBeat, std::floor(r.firstBeat)) << "a whole sample";
        }
    }
}

// Chords that change off the beat leave a murmur before every attack in the
// average beat, above the attack's first few percent; the grid still sits on
// the kick, not on the murmur.
TEST(DetectTempo, TheFirstBeatIsNotTakenFromTheMurmurBeforeIt) {
    auto x = groove(122.5, 44, kSr, 0.12);
    const auto acordes = zunda::testing::progressao(5, false, kSr, 0.08);
    for (std::size_t i = 0; i < x.size(); ++i)
        x[i] += acordes[i % acordes.size()];
    const TempoRecord r = detectTempo(x, kSr);
    EXPECT_NEAR(r.bpm, 122.5, 0.011);
    EXPECT_NEAR(r.firstBeat / kSr * 1000, 120, 5.0);
}
