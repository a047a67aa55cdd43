// The master limiter's settings: a loud sine is held near the threshold (plus
// the automatic makeup), a quiet one passes with the makeup only, 6 ms late.
#include <gtest/gtest.h>

#include "Renderizar.h"
#include "engine/DynamicsCompressor.h"

using namespace zunda::engine;
using namespace zunda::engine::teste;

namespace {

void limitador(DynamicsCompressor& c) {
    c.threshold.setValue(-1.5f);
    c.knee.setValue(0);
    c.ratio.setValue(20);
    c.attack.setValue(0.002f);
    c.release.setValue(0.12f);
}

// Makeup of a hard knee: the curve's output at 0 dBFS, inverted, to the power 0.6.
double makeupDb(double thresholdDb, double ratio) {
    return -0.6 * (thresholdDb - thresholdDb / ratio);
}

}  // namespace

TEST(DynamicsCompressor, HoldsALoudSineNearItsThreshold) {
    for (double entradaDb : {0.0, 6.0, 12.0}) {
        AudioContext ctx;
        DynamicsCompressor c(ctx);
        limitador(c);
        const std::size_t n = 44100;
        const double amp = std::pow(10.0, entradaDb / 20);
        const auto r = renderizar(ctx, n, [&](const Quantum& q, BlocoDeAudio& m, BlocoDeAudio&) {
            BlocoDeAudio x;
            seno(q, x, 440, amp);
            c.process(x, m);
        });
        // Static curve above the threshold: −1.5 + (in + 1.5) / 20 dB, then the makeup.
        const double esperado = -1.5 + (entradaDb + 1.5) / 20 + makeupDb(-1.5, 20);
        const double saida = db(pico(r.master.channels[0], n / 2, n));
        EXPECT_NEAR(saida, esperado, 1.0) << entradaDb;
        EXPECT_LT(c.reduction(), -(entradaDb + 1.0) * 0.9) << entradaDb;
    }
}

TEST(DynamicsCompressor, QuietSignalPassesWithTheMakeupOnlyAfterTheLookAhead) {
    AudioContext ctx;
    DynamicsCompressor c(ctx);
    limitador(c);
    const std::size_t n = 8192;
    const auto r = renderizar(ctx, n, [&](const Quantum& q, BlocoDeAudio& m, BlocoDeAudio&) {
        BlocoDeAudio x;
        impulso(q, x, 0, 0.1f);
        c.process(x, m);
    });
    const auto& y = r.master.channels[0];
    const std::size_t atraso = static_cast<std::size_t>(0.006 * kSampleRate);  // 264 frames
    for (std::size_t i = 0; i < atraso; ++i)
        ASSERT_EQ(y[i], 0.0f) << i;
    EXPECT_NEAR(db(y[atraso] / 0.1), makeupDb(-1.5, 20), 0.01);
}

TEST(DynamicsCompressor, RecoversAfterTheLoudPassage) {
    AudioContext ctx;
    DynamicsCompressor c(ctx);
    limitador(c);
    const std::size_t n = 88200;
    bool silencioso = false;
    const auto r = renderizar(ctx, n, [&](const Quantum& q, BlocoDeAudio& m, BlocoDeAudio&) {
        BlocoDeAudio x;
        // Loud for 0.5 s, then quiet: the gain comes back within the release.
        seno(q, x, 440, q.frame < 22050 ? 2.0 : 0.1);
        if (q.frame >= 66150) x.clear(1);
        c.process(x, m);
        silencioso = m.silent;
    });
    EXPECT_NEAR(db(pico(r.master.channels[0], 44100, 66150) / 0.1), makeupDb(-1.5, 20), 0.1);
    EXPECT_TRUE(silencioso);
    EXPECT_EQ(c.reduction(), 0.0f);
}
