#include "analysis/Compasso.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include "FaixasDeAvaliacao.h"
#include "Sinais.h"
#include "analysis/Ataques.h"
#include "analysis/CromaCurto.h"

using namespace zunda::analysis;

namespace {

constexpr double kSr = 44100;

// Bar 1 on a known grid (first line `primeiroSeg`, `bpm`), with the music starting at `inicioSeg`.
Compasso compasso(const std::vector<float>& x, double bpm, double primeiroSeg, double inicioSeg) {
    Ataques a(kSr, x.size());
    CromaCurto c(kSr, x.size());
    a.amostras(x);
    for (float v : x)
        c.amostra(v);
    a.concluir();
    return acharCompasso(a, c, primeiroSeg * kSr, 60 / bpm * kSr, inicioSeg * kSr);
}

}  // namespace

// Kick on every beat, the snare off the beat (a dembow's 3, 6, 11 and 14 of
// the sixteenths) and a piano chord struck on every downbeat: no backbeat, so
// the attacks in the snare's band are the chords', on beat 1, and must not
// count against it.
TEST(Compasso, WithoutABackbeatTheChordsAttacksMarkBeatOne) {
    const double bpm = 100, periodo = 60 / bpm, inicio = 1.0;
    std::vector<float> x(static_cast<std::size_t>(70 * kSr));
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> ruido(-1.0, 1.0);
    const int acordes[4][3] = {{0, 3, 7}, {8, 12, 15}, {3, 7, 10}, {10, 14, 17}};  // i VI III VII in A minor
    for (int k = 0; inicio + (k + 1) * periodo < 70; ++k) {
        const double t0 = inicio + k * periodo;
        zunda::testing::somarEvento(x, kSr, t0, 0.2, [](double t) {
            return 0.6 * std::exp(-t / 0.07) * std::sin(2 * std::numbers::pi * (50 + 90 * std::exp(-t / 0.02)) * t);
        });
        // Three sixteenths after the odd beats, two after the even ones.
        zunda::testing::somarEvento(x, kSr, t0 + (k % 2 == 0 ? 0.75 : 0.5) * periodo, 0.08,
                                    [&](double t) { return 0.2 * std::exp(-t / 0.02) * ruido(rng); });
        if (k % 4 == 0)
            for (int iv : acordes[(k / 4) % 4])
                zunda::testing::somarNota(x, kSr, 69 + iv, t0, 4 * periodo, 0.12);
    }
    EXPECT_NEAR(compasso(x, bpm, inicio, inicio).primeiro / kSr, inicio, 0.002);
}

// A slow track on a grid at twice its beat, starting on the second or third
// beat of a bar: four lines are half the music's bar, the chords change on
// every other grid bar, and bar 1 goes where they change (the first downbeat
// after the start), not on the half-bar before it. At its own beat a track's
// bar is four lines.
TEST(Compasso, AGridAtTwiceTheBeatHasEightLinesABar) {
    using zunda::testing::Genero;
    struct Caso {
        Genero genero;
        double bpm;
        int batidaInicial;
        int vezes;  // the grid's lines per beat of the music
    };
    for (const Caso& c : {Caso{Genero::Ambiente, 71, 1, 2}, Caso{Genero::Downtempo, 69, 1, 2},
                          Caso{Genero::Downtempo, 74, 2, 2}, Caso{Genero::House, 124, 1, 1}}) {
        const zunda::testing::DescricaoDaFaixa d{.genero = c.genero,
                                                 .bpm = c.bpm,
                                                 .silencioSeg = 1.1,
                                                 .batidaInicial = c.batidaInicial,
                                                 .compassosPorSecao = 4};
        zunda::testing::VerdadeDaFaixa v;
        const auto x = zunda::testing::gerarFaixa(d, kSr, v);
        const Compasso r = compasso(x, c.bpm * c.vezes, v.batidas[0], v.batidas[0]);
        EXPECT_NEAR(r.primeiro / kSr, v.batidas[static_cast<std::size_t>(v.primeiroCompasso)], 0.002) << c.bpm;
        EXPECT_EQ(r.linhas, 4 * c.vezes) << c.bpm;
    }
}
