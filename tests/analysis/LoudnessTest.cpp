// Integrated loudness (EBU R128 / BS.1770) against levels known by construction:
// EBU Tech 3341's 1 kHz sine, the gates, mono, and any block size.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "analysis/Loudness.h"

using zunda::analysis::loudnessIntegrada;
using zunda::analysis::MedidorDeLoudness;

namespace {

constexpr double SR = 44100;
using Canais = std::vector<std::vector<float>>;

std::vector<float> seno(double hz, double dbfs, double segundos) {
    std::vector<float> x(static_cast<std::size_t>(segundos * SR));
    const double a = std::pow(10.0, dbfs / 20);
    for (std::size_t i = 0; i < x.size(); ++i)
        x[i] = static_cast<float>(a * std::sin(2 * std::numbers::pi * hz * static_cast<double>(i) / SR));
    return x;
}

}  // namespace

TEST(Loudness, KnownLevelsAndTheGates) {
    // A 1 kHz sine at -23 dBFS in both channels reads -23 LUFS (EBU Tech 3341, case 1).
    const auto s23 = seno(1000, -23, 20);
    EXPECT_NEAR(loudnessIntegrada(Canais{s23, s23}, SR), -23.0, 0.1);
    // One channel counts once: 3 dB less than the same signal in two.
    EXPECT_NEAR(loudnessIntegrada(Canais{s23}, SR), -26.0, 0.1);
    // Silence after the music is gated away (absolute gate at -70 LUFS)...
    auto comSilencio = s23;
    comSilencio.resize(comSilencio.size() * 3, 0.0f);
    EXPECT_NEAR(loudnessIntegrada(Canais{comSilencio, comSilencio}, SR), -23.0, 0.1);
    // ...and so is a quiet passage more than 10 LU under the rest (relative gate).
    auto comCalmo = s23;
    const auto calmo = seno(1000, -45, 20);
    comCalmo.insert(comCalmo.end(), calmo.begin(), calmo.end());
    EXPECT_NEAR(loudnessIntegrada(Canais{comCalmo, comCalmo}, SR), -23.0, 0.1);
    // K-weighting: 100 Hz weighs less than 1 kHz, 4 kHz more.
    const auto grave = seno(100, -23, 10), agudo = seno(4000, -23, 10);
    EXPECT_LT(loudnessIntegrada(Canais{grave, grave}, SR), -23.5);
    EXPECT_GT(loudnessIntegrada(Canais{agudo, agudo}, SR), -21.0);
    // Nothing to measure.
    const std::vector<float> nada(static_cast<std::size_t>(5 * SR), 0.0f);
    EXPECT_EQ(loudnessIntegrada(Canais{nada, nada}, SR), MedidorDeLoudness::kSemMedida);
    EXPECT_EQ(loudnessIntegrada(Canais{seno(1000, -20, 0.3)}, SR), MedidorDeLoudness::kSemMedida)
        << "shorter than one 400 ms block";
}

TEST(Loudness, BlockByBlockGivesTheWholeFilesFigure) {
    const auto l = seno(440, -14, 12), r = seno(3000, -20, 12);
    const double inteira = loudnessIntegrada(Canais{l, r}, SR);
    for (std::size_t bloco : {1ul, 127ul, 4096ul, 44100ul}) {
        MedidorDeLoudness m(SR, 2);
        for (std::size_t i = 0; i < l.size(); i += bloco) {
            const std::size_t n = std::min(bloco, l.size() - i);
            const float* p[] = {l.data() + i, r.data() + i};
            m.bloco(p, n);
        }
        EXPECT_DOUBLE_EQ(m.integrada(), inteira) << bloco;
    }
}
