#include "analysis/Waveform.h"

#include <gtest/gtest.h>

#include <cmath>

#include "Sinais.h"
#include "analysis/Tempo.h"

using namespace zunda::analysis;

TEST(Waveform, CoefficientsAt44100) {
    EXPECT_NEAR(coef(150, 44100), 0.0211446, 1e-7);
    EXPECT_NEAR(coef(200, 44100), 0.0280930, 1e-7);
    EXPECT_NEAR(coef(3000, 44100), 0.3478154, 1e-7);
    EXPECT_NEAR(coef(6000, 44100), 0.5746552, 1e-7);
    EXPECT_EQ(coef(0, 44100), 0.0001);
    EXPECT_EQ(coef(1e9, 44100), 1.0);
}

// One sample: the bands are the filters' states after taking it, not before.
TEST(Waveform, FiltersAreReadAfterTakingTheSample) {
    const float x[] = {1.0f};
    const Waveform w = buildWaveform(x, 44100);
    ASSERT_EQ(w.n, 1);
    const double a1 = coef(200, 44100), a2 = coef(3000, 44100);
    EXPECT_NEAR(w.bands[0], a1, 1e-7);
    EXPECT_NEAR(w.bands[1], a2 - a1, 1e-7);
    EXPECT_NEAR(w.bands[2], 1 - a2, 1e-7);
    EXPECT_EQ(w.peaks[0], 0.0f);
    EXPECT_EQ(w.peaks[1], 1.0f);
}

TEST(Waveform, BandsFollowFrequency) {
    struct Caso {
        double freq;
        int banda;  // the one that must dominate
    };
    for (const Caso c : {Caso{50, 0}, Caso{1000, 1}, Caso{12000, 2}}) {
        const auto x = zunda::testing::seno(c.freq, 1.0, 44100);
        const Waveform w = buildWaveform(x, 44100);
        double soma[3] = {0, 0, 0};
        for (int b = w.n / 2; b < w.n; ++b)
            for (int k = 0; k < 3; ++k)
                soma[k] += w.bands[3 * b + k];
        for (int k = 0; k < 3; ++k)
            if (k != c.banda) {
                EXPECT_GT(soma[c.banda], 2 * soma[k]) << c.freq << " Hz, banda " << k;
            }
    }
}

TEST(Waveform, PointsCoverTheSignalAndTheLastOneOnlyWhatRemains) {
    EXPECT_EQ(buildWaveform({}, 44100).n, 0);
    EXPECT_TRUE(buildWaveform({}, 44100).peaks.empty());

    // 2 full points of silence, then 10 samples of a high-frequency square wave.
    std::vector<float> x(512 + 10, 0.0f);
    for (int i = 0; i < 10; ++i)
        x[512 + i] = (i % 2) ? 0.8f : -0.8f;
    const Waveform w = buildWaveform(x, 44100);
    ASSERT_EQ(w.n, 3);
    EXPECT_EQ(w.bucket, 256);
    EXPECT_EQ(w.peaks.size(), 6u);
    EXPECT_EQ(w.bands.size(), 9u);
    EXPECT_EQ(w.peaks[4], -0.8f);
    EXPECT_EQ(w.peaks[5], 0.8f);
    // Divided by 10 samples, not 256: the high band is near the square's level.
    EXPECT_GT(w.bands[8], 0.4f);
    EXPECT_EQ(w.bands[5], 0.0f);
}

TEST(Waveform, MinimaNeverAboveZeroNorMaximaBelow) {
    const std::vector<float> positivo(1000, 0.25f), negativo(1000, -0.25f);
    const Waveform p = buildWaveform(positivo, 44100), n = buildWaveform(negativo, 44100);
    for (int b = 0; b < p.n; ++b) {
        EXPECT_EQ(p.peaks[2 * b], 0.0f);
        EXPECT_EQ(p.peaks[2 * b + 1], 0.25f);
        EXPECT_EQ(n.peaks[2 * b], -0.25f);
        EXPECT_EQ(n.peaks[2 * b + 1], 0.0f);
    }
}
