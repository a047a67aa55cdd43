// Keylock's sound, rendered offline through the transport processor: a bass
// under a bright click stays one tone, kicks keep their attack, the attacks
// stay on the playhead's grid, and the two qualities measured side by side.
#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <numbers>

#include "DeckRender.h"
#include "Espectro.h"

using namespace zunda::testing;
using zunda::engine::DeckProcessorOptions;
using zunda::engine::KeylockQualidade;

namespace {

constexpr double SR = 44100;
constexpr double kBatida = 22050;  // 120 BPM
constexpr double kPrimeira = 11025;
const double kPi2 = 2 * std::numbers::pi;

// The frame of beat k's attack in the track.
double batida(int k) {
    return kPrimeira + k * kBatida;
}

// Seconds since the last beat at frame i (a large number before the first).
double desdeABatida(std::int64_t i) {
    const double p = (static_cast<double>(i) - kPrimeira) / kBatida;
    return p < 0 ? 1e9 : (p - std::floor(p)) * kBatida / SR;
}

// A 55 Hz bass under a bright click (3 and 7 kHz, 2 ms) on every beat.
std::vector<float> graveComClique(double segundos) {
    return amostras(static_cast<std::int64_t>(segundos * SR), [](std::int64_t i) {
        const double t = desdeABatida(i);
        const double clique =
            0.4 * std::exp(-t / 0.002) * (std::sin(kPi2 * 3000 * t) + 0.5 * std::sin(kPi2 * 7000 * t));
        return 0.5 * std::sin(kPi2 * 55 * static_cast<double>(i) / SR) + clique;
    });
}

// A kick on every beat: a falling sine from about 140 Hz to 50 Hz, attack at once.
double kick(double t) {
    return 0.8 * std::exp(-t / 0.09) * std::sin(kPi2 * (50 * t + 90 * 0.03 * (1 - std::exp(-t / 0.03))));
}

std::vector<float> kicks(double segundos, double grave) {
    return amostras(static_cast<std::int64_t>(segundos * SR), [grave](std::int64_t i) {
        return kick(desdeABatida(i)) + grave * std::sin(kPi2 * 55 * static_cast<double>(i) / SR);
    });
}

std::vector<float> tocar(const std::vector<float>& x, double rate, KeylockQualidade q, double segundos) {
    DeckProcessorOptions o;
    o.chans = faixa(x);
    o.keylock = true;
    o.keylockQualidade = q;
    o.rate = rate;
    o.play = true;
    DeckProcessor p(SR, o);
    Toca toca(p);
    return toca.frames(static_cast<std::int64_t>(segundos * SR)).l;
}

const char* nome(KeylockQualidade q) {
    return q == KeylockQualidade::Alta ? "alta" : "rapido";
}

}  // namespace

TEST(KeylockQualidade, BassUnderAClickStaysOneToneAtPlusAndMinus8Percent) {
    const auto x = graveComClique(12);
    const auto medir = [](const std::vector<float>& y, double* f) {
        return purezaDoTom(y, static_cast<std::size_t>(2 * SR), static_cast<std::size_t>(6 * SR), SR, 40, 75, f);
    };
    double f = 0;
    const double fonte = medir(x, &f);
    std::cout << "[pureza] fonte: " << fonte << " dB\n";
    for (double rate : {1.08, 0.92}) {
        for (KeylockQualidade q : {KeylockQualidade::Alta, KeylockQualidade::Rapido}) {
            const auto y = tocar(x, rate, q, 9);
            const double pureza = medir(y, &f);
            std::cout << "[pureza] " << nome(q) << " a " << rate << ": " << pureza << " dB, tom em " << f << " Hz\n";
            if (q != KeylockQualidade::Alta) continue;
            EXPECT_NEAR(f, 55, 0.2) << rate << ": the bass keeps its pitch";
            EXPECT_GE(pureza, 40) << rate << ": every other component in 40-75 Hz at least 40 dB down";
        }
    }
}

TEST(KeylockQualidade, KicksKeepTheirAttackAndStayOnTheGrid) {
    const auto x = kicks(10, 0);
    for (double rate : {1.08, 0.92, 1.03}) {
        const auto y = tocar(x, rate, KeylockQualidade::Alta, 7);
        double pior = 0, fora = 0;
        for (int k = 2; batida(k) / rate < 6.5 * SR; ++k) {
            const auto grade = static_cast<std::size_t>(batida(k) / rate);
            pior = std::max(pior, std::fabs(tempoDeSubida(y, grade, SR) -
                                            tempoDeSubida(x, static_cast<std::size_t>(batida(k)), SR)));
            // Where the attack starts (10 % of its peak) against where the grid puts it.
            const std::size_t de = grade - static_cast<std::size_t>(0.02 * SR);
            const double topo = pico(y, de, de + static_cast<std::size_t>(0.06 * SR));
            std::size_t i = de;
            while (std::fabs(double(y[i])) < 0.1 * topo)
                ++i;
            fora = std::max(fora, std::fabs(static_cast<double>(i) - batida(k) / rate) / SR * 1000);
        }
        std::cout << "[ataque] a " << rate << ": subida difere até " << pior << " ms, fora da grade até " << fora
                  << " ms\n";
        EXPECT_LE(pior, 2.0) << rate << ": rise time within 2 ms of the source's";
        EXPECT_LE(fora, 2.0) << rate << ": the attack stays on the grid";
    }
}

TEST(KeylockQualidade, ABassUnderKicksStaysAsSteadyAsTheSources) {
    const auto x = kicks(12, 0.25);
    const auto medir = [](const std::vector<float>& y, double* f) {
        return purezaDoTom(y, static_cast<std::size_t>(2 * SR), static_cast<std::size_t>(6 * SR), SR, 40, 75, f);
    };
    double f = 0;
    const double fonte = medir(x, &f);
    for (double rate : {1.08, 0.92}) {
        for (KeylockQualidade q : {KeylockQualidade::Alta, KeylockQualidade::Rapido}) {
            const double pureza = medir(tocar(x, rate, q, 9), &f);
            std::cout << "[kick e grave] fonte " << fonte << " dB; " << nome(q) << " a " << rate << ": " << pureza
                      << " dB, tom em " << f << " Hz\n";
            if (q != KeylockQualidade::Alta) continue;
            // The kicks' own lines sit 2 Hz apart around the bass, so the tone is
            // found within their spacing.
            EXPECT_NEAR(f, 55, 0.5) << rate;
            EXPECT_GE(pureza, fonte - 3) << rate;
        }
    }
}
