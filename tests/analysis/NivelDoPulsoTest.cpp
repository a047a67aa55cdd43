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

namespace {

struct Sorteada {
    std::uint32_t semente;
    const char* nome;
    int compassosPorSecao;
};

// A track of a drawn set, its sections shortened and left uncompressed (the
// pattern, not the length or the codec, is the point): the tempo shown must be
// its own, and the grid within 10 ms of its beats at the level shown.
void naBatida(const Sorteada& c) {
    const auto todas = zunda::testing::conjuntoSorteado(c.semente);
    auto d = std::find_if(todas.begin(), todas.end(), [&](const auto& x) { return x.nome == c.nome; });
    ASSERT_NE(d, todas.end()) << c.nome;
    if (d->gravados && !zunda::testing::BancoDeSons::doSistema())
        GTEST_FAIL() << "no GM sound font here (timgm6mb-soundfont)";
    zunda::testing::DescricaoDaFaixa curta = *d;
    curta.compassosPorSecao = c.compassosPorSecao;
    curta.codec.clear();
    zunda::testing::VerdadeDaFaixa v;
    const auto x = zunda::testing::gerarFaixa(curta, kSr, v);
    const TempoRecord t = detectTempo(x, kSr);
    const double batida = 60 / naFaixaDeExibicao(v.bpm);
    ASSERT_NEAR(t.bpm, naFaixaDeExibicao(v.bpm), 0.02) << c.nome;
    const double desvio = std::remainder(t.firstBeat / kSr - v.batidas.front(), batida);
    EXPECT_LT(std::abs(desvio), 0.01) << c.nome << ": " << desvio * 1000 << " ms";
}

}  // namespace

// The grid on the beat where twice its line is still a beat's pace, the
// drums' pattern being a bar of that faster pulse: drum'n'bass shown at half
// its tempo, its line on the off-beats of the true beat (kicks on 1 and 3½
// fall evenly before and after the line's quarters); a half-time trap line a
// sixteenth early, pulled there by the late kick (a quarter of the half-time
// line is two sixteenths, too coarse to see it). Each grid is read against the
// true beats at the level shown, half the pulse of drum'n'bass over 175.
TEST(NivelDoPulso, ThePhaseAtTwiceTheLine) {
    // Sections of sixteen bars on the drum'n'bass: shorter, its line is found on the beat.
    for (const Sorteada& c :
         {Sorteada{3, "s3-03-dnb-178-gm-longa", 16}, Sorteada{201, "s201-32-trap-143-meio-estourada-mp3", 4}})
        naBatida(c);
}

// Breakbeats on sampled drums whose snare does not show in its band: the
// kicks on 1, 2-and and 3-and put two in three between the beats, so counting
// them sets the grid on the off-beats; where the drums come in, on a beat, does
// not (one clipped and swung, one whose drumless intro starts mid-bar).
TEST(NivelDoPulso, TheDrumsComeInOnABeat) {
    for (const Sorteada& c :
         {Sorteada{4, "s4-02-breaks-124-swing-estourada-gm", 4}, Sorteada{201, "s201-11-breaks-126-meio-intro-gm", 4}})
        naBatida(c);
}

// Drum'n'bass on a recorded kit whose snare has little body below 150 Hz: its
// kick's click fills the snare's band, and the snare's hits between the lines
// of the half-tempo grid rise above the empty lines by about as much in the
// kick's band as in the others. Read at 86 when the kick's band alone had to
// double them.
TEST(NivelDoPulso, RecordedDrumNBassWithAThinSnare) {
    if (!zunda::testing::BancoDeSons::doSistema()) GTEST_FAIL() << "no GM sound font here (timgm6mb-soundfont)";
    for (std::uint32_t semente : {8u, 9u}) {
        const TempoRecord r = detectTempo(faixa({Genero::Dnb, 172, 0, true, semente}), kSr);
        EXPECT_NEAR(r.bpm, 172, 0.02) << "seed " << semente;
    }
}
// A live hip-hop band at 88 whose tempo wanders 1.5 % over a two-and-a-half
// minute track: its beats stray up to a sixth of a beat from any steady grid,
// and the snare folded over the whole track at one phase smears into an even
// wash that read as a snare on every half-line (175.8). Read bar by bar at
// each bar's own phase, the snare falls on every other line again.
TEST(NivelDoPulso, ALiveBandsWanderIsNotASnareOnEveryHalfLine) {
    for (std::uint32_t semente : {2u, 5u}) {
        zunda::testing::DescricaoDaFaixa d;
        d.genero = Genero::HipHop;
        d.bpm = 88;
        d.variacao = 0.015;
        d.semente = semente;
        zunda::testing::VerdadeDaFaixa v;
        const TempoRecord r = detectTempo(zunda::testing::gerarFaixa(d, kSr, v), kSr);
        // A wandering tempo is shown as its average, not to the hundredth.
        EXPECT_NEAR(r.bpm, 88, 1.5) << "seed " << semente;
    }
}
