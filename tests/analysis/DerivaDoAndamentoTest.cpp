#include "analysis/Grade.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

using namespace zunda::analysis;

namespace {

constexpr double kFps = 44100.0 / 512;
constexpr double kSegundos = 96;
constexpr double kPi = 3.14159265358979323846;

// An onset envelope with a hit of `forca` at `s` seconds: a rise and a decay
// some 40 ms wide in all, as the drums' attacks leave it.
void bater(std::vector<double>& env, double s, double forca) {
    const double x = s * kFps;
    for (int j = -2; j <= 4; ++j) {
        const double i = std::floor(x) + j;
        if (i < 0 || i >= static_cast<double>(env.size())) continue;
        const double d = i - x;
        env[static_cast<std::size_t>(i)] += forca * std::max(0.0, d < 0 ? 1 + d / 2 : 1 - d / 4);
    }
}

// Beats at `bpm` times the tempo factor `fator(t)`; `compasso` puts the drums of each
// beat (its time in seconds, its beat number) into the envelope.
std::vector<double> faixa(double bpm, const std::function<double(double)>& fator,
                          const std::function<void(std::vector<double>&, double, double, int)>& compasso) {
    std::vector<double> env(static_cast<std::size_t>(kSegundos * kFps), 0.0);
    int k = 0;
    for (double t = 0.3; t < kSegundos; ++k) {
        const double beat = 60 / (bpm * fator(t));
        compasso(env, t, beat, k);
        t += beat;
    }
    return env;
}

double constante(double) {
    return 1;
}

}  // namespace

// Steady tracks whose drums are swung or syncopated keep a steady grid; only a
// tempo that moves (a live band's wander, a step) is flagged, with the spread
// of its tempo over stretches of 16 s: ±1.5 % around 112 swings 1.19 BPM
// (standard deviation) from beat to beat, 1.03 over 16 s, and 0.83 around 90;
// 120 then 120.6 spreads 0.3.
TEST(DerivaDoAndamento, SwingAndBreaksAreSteadyWanderIsNot) {
    struct Caso {
        const char* nome;
        double bpm;
        std::function<double(double)> fator;
        std::function<void(std::vector<double>&, double, double, int)> compasso;
        bool varia;
        double espalhamento = 0;  // BPM
    };
    const auto quatro = [](std::vector<double>& env, double t, double, int) { bater(env, t, 1.0); };
    const Caso casos[] = {
        {"quatro por quatro", 124, constante, quatro, false},
        {"swing de hip-hop", 90, constante,
         [](std::vector<double>& env, double t, double beat, int k) {
             bater(env, t, k % 2 ? 0.7 : 1.0);
             bater(env, t + 0.66 * beat, 0.6);
         },
         false},
        // From 16 s to 32 s the kick drops out and the snare rolls on the off-beats.
        {"drum'n'bass com quebra", 174, constante,
         [](std::vector<double>& env, double t, double beat, int) {
             const bool quebra = t >= 16 && t < 32;
             bater(env, t, quebra ? 0.2 : 1.0);
             if (quebra) bater(env, t + beat / 2, 1.0);
         },
         false},
        // A breakbeat whose strongest hits are the off-beats, save half a minute straight.
        {"breaks na contra", 130, constante,
         [](std::vector<double>& env, double t, double beat, int) {
             const bool reto = t >= 36 && t < 68;
             bater(env, t, reto ? 1.0 : 0.4);
             if (!reto) bater(env, t + beat / 2, 1.0);
         },
         false},
        // The last half minute leans on a hit a fifth of a beat late, louder than
        // the beat: the comb of those stretches locks onto it.
        {"hip-hop que muda de camada", 92, constante,
         [](std::vector<double>& env, double t, double beat, int) {
             const bool muda = t >= 66;
             bater(env, t, muda ? 0.3 : 1.0);
             bater(env, t + 0.21 * beat, muda ? 1.0 : 0.3);
         },
         false},
        {"banda ao vivo", 112, [](double t) { return 1 + 0.015 * std::sin(2 * kPi * t / 55); }, quatro, true, 1.03},
        {"hip-hop ao vivo", 90, [](double t) { return 1 + 0.015 * std::sin(2 * kPi * t / 55); },
         [](std::vector<double>& env, double t, double beat, int k) {
             bater(env, t, k % 2 ? 0.7 : 1.0);
             bater(env, t + 0.66 * beat, 0.6);
         },
         true, 0.83},
        {"degrau de tempo", 120, [](double t) { return t < 48 ? 1.0 : 1.005; }, quatro, true, 0.3},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const std::vector<double> env = faixa(c.bpm, c.fator, c.compasso);
        const double periodo = 60 / c.bpm * kFps;
        const DerivaDoAndamento d = derivaDoAndamento(env, kFps, periodo, 0.3 * kFps);
        EXPECT_EQ(d.varia, c.varia);
        if (c.varia)
            EXPECT_NEAR(d.variacaoBpm, c.espalhamento, 0.25 * c.espalhamento);
        else
            EXPECT_EQ(d.variacaoBpm, 0.0);
    }
}

// The straight line through a live band's attacks follows the stretches that
// fit it best, and its period can lie a percent or more off the band's
// average: the stretches whose tempo strays most from it must still count.
// Their beats, stretch after stretch, give the average the track plays at.
TEST(DerivaDoAndamento, AGridOffTheAverageStillSeesTheWanderAndTheAverage) {
    const auto fator = [](double t) { return 1 + 0.02 * std::sin(2 * kPi * t / 55) + 0.0002 * t; };
    const auto quatro = [](std::vector<double>& env, double t, double, int) { bater(env, t, 1.0); };
    const auto swing = [](std::vector<double>& env, double t, double beat, int k) {
        bater(env, t, k % 2 ? 0.7 : 1.0);
        bater(env, t + 0.66 * beat, 0.6);
    };
    struct Caso {
        const char* nome;
        double bpm;
        std::function<void(std::vector<double>&, double, double, int)> compasso;
        double foraDaMedia;  // the grid's period against the band's average
    };
    for (const Caso& c : {Caso{"banda ao vivo, grade lenta", 112, quatro, 1.012},
                          Caso{"banda ao vivo, grade rápida", 112, quatro, 0.988},
                          Caso{"hip-hop ao vivo, grade lenta", 90, swing, 1.012}}) {
        SCOPED_TRACE(c.nome);
        std::vector<double> batidas;
        const std::vector<double> env = faixa(c.bpm, fator, [&](std::vector<double>& e, double t, double beat, int k) {
            batidas.push_back(t);
            c.compasso(e, t, beat, k);
        });
        const double media = (batidas.back() - batidas.front()) / static_cast<double>(batidas.size() - 1) * kFps;
        const DerivaDoAndamento d = derivaDoAndamento(env, kFps, media * c.foraDaMedia, batidas[3] * kFps);
        EXPECT_TRUE(d.varia);
        EXPECT_NEAR(d.periodoMedio / media, 1.0, 0.002);
    }
}
