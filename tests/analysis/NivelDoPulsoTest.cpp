#include "analysis/NivelDoPulso.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "FaixasDeAvaliacao.h"
#include "analysis/Ataques.h"
#include "analysis/Tempo.h"

using namespace zunda::analysis;
using zunda::testing::Genero;

namespace {

constexpr double kSr = 44100;

struct Caso {
    Genero genero;
    double bpm;
    double swing;
    bool gravados;
    std::uint32_t semente;
};

// A short track (sections of four bars) with the generator's drums, bass, pads and lead.
std::vector<float> faixa(const Caso& c) {
    zunda::testing::DescricaoDaFaixa d;
    d.genero = c.genero;
    d.bpm = c.bpm;
    d.swing = c.swing;
    d.gravados = c.gravados;
    d.semente = c.semente;
    d.compassosPorSecao = 4;
    zunda::testing::VerdadeDaFaixa v;
    return zunda::testing::gerarFaixa(d, kSr, v);
}

double naFaixaDeExibicao(double bpm) {
    while (bpm < 82)
        bpm *= 2;
    while (bpm > 175)
        bpm /= 2;
    return bpm;
}

// Whether two periods are of one family: equal but for octaves, within 2 %.
bool mesmaFamilia(double a, double b) {
    const double r = std::log2(a / b);
    return std::abs(r - std::round(r)) < std::log2(1.02);
}

}  // namespace

// The pulse's autocorrelation tops out at a neighbouring level on these: the
// gap between two kicks of a swung hip-hop bar (85 read as 120.4), 5/4 of a
// swung downtempo beat, 4/5 of a trap beat whose clap falls once a bar and of
// drum'n'bass, 2/3 of a breakbeat whose kicks fall on the off-beats; the bands'
// repetition puts each back at its beat.
TEST(NivelDoPulso, TheBeatAndNotANeighbouringLevel) {
    if (!zunda::testing::BancoDeSons::doSistema()) GTEST_FAIL() << "no GM sound font here (timgm6mb-soundfont)";
    const Caso casos[] = {
        {Genero::HipHop, 85, 0.2, false, 532},   {Genero::Downtempo, 87, 0.2, false, 2239},
        {Genero::Downtempo, 80, 0.3, false, 77}, {Genero::Trap, 149, 0, true, 5162},
        {Genero::Dnb, 170, 0, false, 5148},      {Genero::Breaks, 125, 0, false, 4267},
        {Genero::HipHop, 90, 0.15, false, 2029},  // read right before: stays
    };
    for (const Caso& c : casos) {
        const TempoRecord r = detectTempo(faixa(c), kSr);
        const double esperado = naFaixaDeExibicao(c.bpm);
        EXPECT_NEAR(r.bpm / esperado, 1, 0.01) << c.bpm << " BPM read as " << r.bpm;
    }
}

// The family of periods each band repeats on, asked from the beat itself and
// from its neighbours: the beat's family comes back, and the beat as it was.
TEST(NivelDoPulso, TheFamilyTheBandsRepeatOn) {
    const Caso c{Genero::HipHop, 85, 0.2, false, 532};
    const auto x = faixa(c);
    Ataques a(kSr, x.size());
    a.amostras(x);
    a.concluir();
    const RepeticaoDasBandas rep(a);
    const double batida = 60 / c.bpm * kSr / Ataques::kHop;
    EXPECT_EQ(familiaMaisRepetida(rep, batida), batida);
    EXPECT_EQ(familiaMaisRepetida(rep, batida / 2), batida / 2);
    for (double razao : {3.0 / 4, 4.0 / 5, 2.0 / 3, 85 / 120.4}) {
        const double p = familiaMaisRepetida(rep, batida * razao);
        EXPECT_TRUE(mesmaFamilia(p, batida)) << razao << ": " << p << " frames for a beat of " << batida;
        // The member nearest to the period asked about.
        EXPECT_LT(std::abs(std::log2(p / (batida * razao))), 0.5 + 0.03) << razao;
    }
    // The beat's family is well ahead of its neighbours'.
    EXPECT_GT(rep.daFamilia(batida), 1.5 * rep.daFamilia(batida * 3 / 4));
    EXPECT_GT(rep.daFamilia(batida), 1.5 * rep.daFamilia(batida * 4 / 5));
}

// The octave the drums say, from held-out tracks of the harness's generator:
//  - drum'n'bass whose intro has no drums and whose music starts mid-bar: the
//    grid fitted to every attack sits two hops after the snare's rises (the
//    bass leads there), and the snare between the lines of the half-tempo grid
//    is found only once the lines are moved onto the drums' rises;
//  - swung hip-hop on sampled drums, its kick's click filling the snare's band
//    so that no backbeat shows: the hats rise on every line of the double-time
//    grid and never between, so those lines are eighths.
TEST(NivelDoPulso, TheOctaveTheDrumsSay) {
    struct Sorteada {
        std::uint32_t semente;
        const char* nome;
        double bpm;
    };
    const Sorteada casos[] = {{5, "s5-21-dnb-170-meio-intro", 170},
                              {102, "s102-39-dnb-171-intro", 171},
                              {102, "s102-22-hiphop-86-swing-gm", 86},
                              {101, "s101-22-hiphop-85.5-swing-gm-mp3", 85.5}};
    for (const Sorteada& c : casos) {
        const auto todas = zunda::testing::conjuntoSorteado(c.semente);
        const auto d = std::find_if(todas.begin(), todas.end(), [&](const auto& x) { return x.nome == c.nome; });
        ASSERT_NE(d, todas.end()) << c.nome;
        if (d->gravados && !zunda::testing::BancoDeSons::doSistema())
            GTEST_FAIL() << "no GM sound font here (timgm6mb-soundfont)";
        zunda::testing::VerdadeDaFaixa v;
        const auto x = zunda::testing::gerarFaixa(*d, kSr, v);
        EXPECT_NEAR(detectTempo(x, kSr).bpm / c.bpm, 1, 0.01) << c.nome;
    }
}
