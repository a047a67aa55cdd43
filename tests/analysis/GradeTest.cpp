#include "analysis/Grade.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <random>
#include <vector>

#include "Sinais.h"
#include "analysis/Ataques.h"
#include "analysis/FaseNoAtaque.h"

using namespace zunda::analysis;
using zunda::testing::somarEvento;

namespace {

constexpr double kSr = 44100;

// A track of 20 s of pads alone, each swelling in over 30 ms on its beat,
// then the kicks on the sixteenths `bumbos` of each bar (drum'n'bass: 1 and
// the and of 3), a snare on 2 and 4, hats on the eighths. `fator(t)` bends
// the tempo. The fine level the grid is fitted on.
std::vector<float> faixa(double bpm, double segundos, const std::function<double(double)>& fator,
                         const std::vector<int>& bumbos = {0, 10}) {
    std::vector<float> x(static_cast<std::size_t>(segundos * kSr));
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> ruido(-1.0, 1.0);
    const double pi2 = 2 * std::numbers::pi;
    int k = 0;
    for (double t0 = 0.2; t0 < segundos - 1; ++k) {
        const double p = 60 / (bpm * fator(t0));
        if (t0 < 20) {
            somarEvento(x, kSr, t0, 0.25, [&](double t) {
                return 0.2 * std::min(1.0, t / 0.03) * std::exp(-t / 0.2) * std::sin(pi2 * 330 * t);
            });
        } else {
            auto kick = [&](double t) {
                return 0.8 * std::exp(-t / 0.08) * std::sin(pi2 * (50 + 80 * std::exp(-t / 0.02)) * t);
            };
            for (int b : bumbos)
                if (b / 4 == k % 4) somarEvento(x, kSr, t0 + (b % 4) * p / 4, 0.2, kick);
            if (k % 2 == 1)
                somarEvento(x, kSr, t0, 0.15, [&](double t) {
                    return 0.4 * std::exp(-t / 0.04) * (ruido(rng) + std::sin(pi2 * 190 * t));
                });
            for (double h : {0.0, 0.5})
                somarEvento(x, kSr, t0 + h * p, 0.04,
                            [&](double t) { return 0.1 * std::exp(-t / 0.008) * ruido(rng); });
        }
        t0 += p;
    }
    Ataques a(kSr, x.size());
    a.amostras(x);
    a.concluir();
    return a.fino();
}

double constante(double) {
    return 1;
}

}  // namespace

// A seed a couple of hundredths of a BPM off slides the grid ten milliseconds
// over a track; the track's repetition gives the period to within 0.0002 %.
// Without a repetition to trust (a wandering tempo, a seed at another level
// a track too short) the seed comes back as it was.
TEST(PeriodoPelaRepeticao, FindsTheBarsPeriodOrKeepsTheSeed) {
    const double periodo = 60 / 175.0 * kSr;
    const std::vector<float> fino = faixa(175, 100, constante);
    for (double erro : {-3e-4, -1e-4, 2e-4, 3e-4}) {
        SCOPED_TRACE(erro);
        const double p = periodoPelaRepeticao(fino, Ataques::kHopFino, periodo * (1 + erro));
        EXPECT_NEAR(p / periodo, 1, 2e-6);
    }
    const double semente = periodo * (1 + 2e-4);
    // A seed further off than the comb ever is: what repeats there is not its bar.
    EXPECT_EQ(periodoPelaRepeticao(fino, Ataques::kHopFino, periodo * 1.003), periodo * 1.003);
    // A seed at another level of the pulse: four of its lines are no bar, and
    // the beats line up no better there than half a line on.
    EXPECT_EQ(periodoPelaRepeticao(fino, Ataques::kHopFino, periodo * 4 / 3), periodo * 4 / 3);
    // Hip-hop read at twice its tempo: four lines, two beats, hold no whole
    // kick pattern; from eight lines, a bar, the repetition is there.
    const std::vector<float> hipHop = faixa(81, 100, constante, {0, 7, 10});
    const double periodo81 = 60 / 81.0 * kSr;
    for (double linha : {periodo81 / 2, periodo81})
        EXPECT_NEAR(periodoPelaRepeticao(hipHop, Ataques::kHopFino, linha * (1 + 2e-4)) / linha, 1, 5e-6);
    const std::vector<float> curta = faixa(175, 24, constante);
    EXPECT_EQ(periodoPelaRepeticao(curta, Ataques::kHopFino, semente), semente);
    const std::vector<float> aoVivo = faixa(175, 100, [](double t) { return 1 + 0.015 * std::sin(t / 9); });
    EXPECT_EQ(periodoPelaRepeticao(aoVivo, Ataques::kHopFino, semente), semente);
}

// An 808 on beat 1 and on the last sixteenth of beat 3 still rings into the
// next beat 1: its ripple crests stand higher before the attack than the
// attack's first few percent. The grid still sits on the attack.
TEST(FaseNoAtaque, An808RingingIntoTheBeatLeavesTheGridOnTheAttack) {
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> ruido(-1.0, 1.0);
    const double pi2 = 2 * std::numbers::pi;
    for (double bpm : {132.0, 140.0, 146.0}) {
        SCOPED_TRACE(bpm);
        const double p = 60 / bpm, primeiro = 0.2;
        std::vector<float> x(static_cast<std::size_t>(40 * kSr));
        auto oitocentos = [&](double t) {
            return 0.8 * std::min(1.0, t / 0.003) * std::exp(-t / 0.5) *
                   std::sin(pi2 * (45 * t + 110 * 0.025 * (1 - std::exp(-t / 0.025))));
        };
        for (int k = 0; primeiro + (k + 1) * p < 39; ++k) {
            const double t0 = primeiro + k * p;
            if (k % 4 == 0) somarEvento(x, kSr, t0, 0.9, oitocentos);
            if (k % 4 == 2) {
                somarEvento(x, kSr, t0 + 0.75 * p, 0.9, oitocentos);
                somarEvento(x, kSr, t0, 0.1, [&](double t) { return 0.3 * std::exp(-t / 0.03) * ruido(rng); });
            }
            for (double h : {0.0, 0.5})
                somarEvento(x, kSr, t0 + h * p, 0.04,
                            [&](double t) { return 0.06 * std::exp(-t / 0.008) * ruido(rng); });
        }
        Ataques a(kSr, x.size());
        a.amostras(x);
        a.concluir();
        for (double desvio : {-0.012, 0.0, 0.015}) {
            const double fase = faseNoAtaque(a.fino(), Ataques::kHopFino, kSr, bpm, (primeiro + desvio) * kSr,
                                             a.graves(), Ataques::kHop);
            EXPECT_NEAR(std::remainder(fase / kSr - primeiro, p) * 1000, 0, 3.0)
                << "semente " << desvio * 1000 << " ms";
        }
    }
}
