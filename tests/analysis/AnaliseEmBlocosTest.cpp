#include "analysis/AnaliseEmBlocos.h"

#include <gtest/gtest.h>

#include "FaixasDeAvaliacao.h"
#include "Sinais.h"

using namespace zunda::analysis;

namespace {

constexpr double kSr = 44100;

std::vector<float> faixa(double bpm, double segundos, int tonica, bool menor) {
    auto x = zunda::testing::groove(bpm, segundos, kSr, 0.17);
    const auto harmonia = zunda::testing::progressao(tonica, menor, kSr, 0.08);
    for (std::size_t i = 0; i < x.size(); ++i)
        x[i] += harmonia[i % harmonia.size()];
    return x;
}

// Every field, the waveforms byte for byte.
void esperarIguais(const RespostaAnalise& a, const RespostaAnalise& b) {
    ASSERT_TRUE(a.ok() && b.ok());
    EXPECT_EQ(a.bpm, b.bpm);
    EXPECT_TRUE(a == b);
}

RespostaAnalise emBlocos(std::span<const float> x, std::size_t previstos, std::size_t tamanho) {
    AnaliseEmBlocos a(kSr, previstos);
    auto passar = [&] {
        for (std::size_t i = 0; i < x.size(); i += tamanho)
            a.bloco(x.subspan(i, std::min(tamanho, x.size() - i)));
    };
    passar();
    if (a.precisaDeOutraPassagem()) {
        a.outraPassagem();
        passar();
    }
    return a.resultado();
}

// A live band around 81 BPM: the line through its attacks sits at the range's
// edge and its average falls below it; the tempo shown is folded like any
// other, to twice the band's average.
TEST(AnaliseEmBlocos, ALiveBandsAverageBelowTheRangeIsShownDoubled) {
    std::vector<zunda::testing::DescricaoDaFaixa> faixas;
    for (const auto& d : zunda::testing::conjuntoSorteado(201))
        if (d.nome.rfind("s201-13-", 0) == 0) faixas.push_back(d);
    ASSERT_EQ(faixas.size(), 1u);
    ASSERT_GT(faixas[0].variacao, 0);
    zunda::testing::VerdadeDaFaixa v;
    const auto x = zunda::testing::gerarFaixa(faixas[0], kSr, v);
    const RespostaAnalise r = emBlocos(x, x.size(), 4096);
    const double media = 60 * static_cast<double>(v.batidas.size() - 1) / (v.batidas.back() - v.batidas.front());
    ASSERT_LT(media, 82);
    EXPECT_TRUE(r.tempoVaria);
    EXPECT_NEAR(r.bpm / (2 * media), 1.0, 0.005) << r.bpm << " for " << media;
}

}  // namespace

// A track fed in blocks of any size gives what the whole signal gives, and so
// does one whose length was forecast wrong (a second pass redoes what needs it).
TEST(AnaliseEmBlocos, GivesTheWholeSignalsResultWhateverTheBlocks) {
    struct Caso {
        double bpm, segundos;
        int tonica;
        bool menor;
    };
    for (const Caso& c : {Caso{124, 31.3, 9, true}, Caso{140, 12.2, 2, false}, Caso{128, 4.5, 7, false}}) {
        const auto x = faixa(c.bpm, c.segundos, c.tonica, c.menor);
        const RespostaAnalise inteira = analisarFaixa(x, kSr);
        for (std::size_t tamanho : {std::size_t{1}, std::size_t{511}, std::size_t{4099}, std::size_t{65536}}) {
            SCOPED_TRACE(std::to_string(c.bpm) + " BPM, blocks of " + std::to_string(tamanho));
            esperarIguais(emBlocos(x, x.size(), tamanho), inteira);
        }
        for (std::size_t previstos : {std::size_t{0}, x.size() - 1000, x.size() + 44100}) {
            SCOPED_TRACE("forecast " + std::to_string(previstos) + " of " + std::to_string(x.size()));
            esperarIguais(emBlocos(x, previstos, 8192), inteira);
        }
    }
}

TEST(AnaliseEmBlocos, ARateThatIsNotPositiveIsRefused) {
    EXPECT_THROW(AnaliseEmBlocos(0, 1000), std::invalid_argument);
}

// Loops whose notes fit their relative key as well as their own (i VI III VII,
// i VII VI VII): the tonic is where the bass comes home at the start of each
// phrase, not whichever chord the profile happens to prefer; and the mode is
// the third the chord plays there.
TEST(AnaliseEmBlocos, TheKeyIsTheChordThePhrasesStartOn) {
    using zunda::testing::Genero;
    struct Caso {
        Genero genero;
        double bpm;
        int tonica;
        std::uint32_t semente;  // picks the progression: remainder 0 is i VI III VII, 1 i iv v i, 2 i VII VI VII
        bool introSemBateria;
    };
    // The last: i iv v i, whose minor third the profile alone heard too faintly (D read as Dm's key).
    for (const Caso c : {Caso{Genero::Techno, 132, 4, 191, false}, Caso{Genero::Dnb, 170, 2, 408, false},
                         Caso{Genero::House, 120, 10, 129, true}, Caso{Genero::House, 125, 2, 67, false}}) {
        zunda::testing::DescricaoDaFaixa d;
        d.genero = c.genero;
        d.bpm = c.bpm;
        d.tonica = c.tonica;
        d.menor = true;
        d.semente = c.semente;
        d.introSemBateria = c.introSemBateria;
        zunda::testing::VerdadeDaFaixa v;
        const auto x = zunda::testing::gerarFaixa(d, kSr, v);
        const RespostaAnalise r = emBlocos(x, x.size(), 4096);
        EXPECT_EQ(r.tom.tonica, c.tonica) << c.bpm << ": read as " << r.tom.nome;
        EXPECT_TRUE(r.tom.menor) << c.bpm << ": read as " << r.tom.nome;
    }
}

// The grid on every beat, first minute to last, on recorded drums: their
// strongest rise wanders from beat to beat (a slow attack, a bass note landing
// with it), which tilted the fitted tempo by a hundredth (126.99 for 127).
TEST(AnaliseEmBlocos, TheGridSitsOnEveryRecordedBeat) {
    if (!zunda::testing::BancoDeSons::doSistema()) GTEST_FAIL() << "no GM sound font here (timgm6mb-soundfont)";
    for (const double bpm : {127.0, 125.0}) {
        zunda::testing::DescricaoDaFaixa d;
        d.genero = zunda::testing::Genero::House;
        d.bpm = bpm;
        d.gravados = true;
        d.semente = 5;
        zunda::testing::VerdadeDaFaixa v;
        const auto x = zunda::testing::gerarFaixa(d, kSr, v);
        const RespostaAnalise r = emBlocos(x, x.size(), 4096);
        ASSERT_NEAR(r.bpm, bpm, 0.005);
        const double periodo = 60 / r.bpm, primeiro = r.primeiroMs / 1000;
        int dentro = 0;
        for (double t : v.batidas)
            if (std::abs(std::remainder(t - primeiro, periodo)) <= 0.005) ++dentro;
        EXPECT_GE(dentro, static_cast<int>(0.95 * static_cast<double>(v.batidas.size())))
            << bpm << ": " << dentro << " of " << v.batidas.size() << " beats within 5 ms";
    }
}

// The grid on the beats the drums mark, within 5 ms of 95 % of them. A
// breakbeat's kick falls off the beat twice a bar (steps 0, 6 and 10) and only
// its snare keeps to the beats: the grid goes on the snare's beats, not half a
// beat off on the kicks. A trap 808 plays on one beat in four under hats and
// claps with attacks of their own: the grid goes on the kick's attack.
TEST(AnaliseEmBlocos, TheGridSitsOnTheBeatsTheDrumsMark) {
    using zunda::testing::Genero;
    struct Caso {
        Genero genero;
        double bpm;
        std::uint32_t semente;
    };
    for (const Caso c :
         {Caso{Genero::Breaks, 131, 3267}, Caso{Genero::Breaks, 136, 4078}, Caso{Genero::Trap, 145, 191}}) {
        zunda::testing::DescricaoDaFaixa d;
        d.genero = c.genero;
        d.bpm = c.bpm;
        d.semente = c.semente;
        zunda::testing::VerdadeDaFaixa v;
        const auto x = zunda::testing::gerarFaixa(d, kSr, v);
        const RespostaAnalise r = emBlocos(x, x.size(), 4096);
        ASSERT_NEAR(r.bpm, c.bpm, 0.02);
        const double periodo = 60 / r.bpm, primeiro = r.primeiroMs / 1000;
        int dentro = 0;
        for (double t : v.batidas)
            if (std::abs(std::remainder(t - primeiro, periodo)) <= 0.005) ++dentro;
        EXPECT_GE(dentro, static_cast<int>(0.95 * static_cast<double>(v.batidas.size())))
            << c.bpm << ": " << dentro << " of " << v.batidas.size() << " beats within 5 ms; off by "
            << std::remainder(v.batidas[v.batidas.size() / 2] - primeiro, periodo) * 1000 << " ms";
    }
}

// Drum'n'bass on recorded drums: the kick's click reaches into the snare's
// band and repeats there with the kick, and the snare between every two lines
// of the half-tempo grid is what says the beat is twice as fast.
TEST(AnaliseEmBlocos, RecordedDrumNBassIsReadAtItsLevel) {
    if (!zunda::testing::BancoDeSons::doSistema()) GTEST_FAIL() << "no GM sound font here (timgm6mb-soundfont)";
    std::vector<zunda::testing::DescricaoDaFaixa> faixas;
    for (const auto& d : zunda::testing::conjuntoDeAvaliacao(false))
        if (d.nome == "dnb-171-gm") faixas.push_back(d);
    for (const auto& d : zunda::testing::conjuntoSorteado(2))
        if (d.nome == "s2-12-dnb-169.5-gm") faixas.push_back(d);
    ASSERT_EQ(faixas.size(), 2u);
    for (const auto& d : faixas) {
        zunda::testing::VerdadeDaFaixa v;
        const auto x = zunda::testing::gerarFaixa(d, kSr, v);
        EXPECT_NEAR(emBlocos(x, x.size(), 4096).bpm, d.bpm, 0.02) << d.nome;
    }
}

// Drum'n'bass at 177 is shown at 88.5: four lines of the grid are two of the
// music's bars, and beat 1 goes on the first downbeat after the music starts,
// not on the one a bar later.
TEST(AnaliseEmBlocos, AboveTheRangeBeatOneIsTheFirstDownbeat) {
    std::vector<zunda::testing::DescricaoDaFaixa> faixas;
    for (const auto& d : zunda::testing::conjuntoSorteado(4))
        if (d.nome == "s4-30-dnb-177") faixas.push_back(d);
    ASSERT_EQ(faixas.size(), 1u);
    zunda::testing::VerdadeDaFaixa v;
    const auto x = zunda::testing::gerarFaixa(faixas[0], kSr, v);
    const RespostaAnalise r = emBlocos(x, x.size(), 4096);
    ASSERT_NEAR(r.bpm, 88.5, 0.02);
    EXPECT_NEAR(r.compassoMs / 1000, v.batidas[static_cast<std::size_t>(v.primeiroCompasso)], 0.025);
}

// A live band's tempo wanders a percent or two: the tempo shown is the beats
// it plays over the time it plays them, and it is flagged. The key does not
// lean on the first bar of each phrase there, as no steady bar grid finds
// those bars past the first minute (E read as A, a fifth below, when it did).
TEST(AnaliseEmBlocos, ALiveBandsTempoIsItsAverageAndItsKeyItsChord) {
    for (const zunda::testing::DescricaoDaFaixa& d : zunda::testing::conjuntoDeAvaliacao(false)) {
        if (d.variacao <= 0) continue;
        SCOPED_TRACE(d.nome);
        zunda::testing::VerdadeDaFaixa v;
        const auto x = zunda::testing::gerarFaixa(d, kSr, v);
        const RespostaAnalise r = emBlocos(x, x.size(), 4096);
        const double media = 60 * static_cast<double>(v.batidas.size() - 1) / (v.batidas.back() - v.batidas.front());
        EXPECT_TRUE(r.tempoVaria);
        EXPECT_GT(r.variacaoBpm, 0.5);
        EXPECT_NEAR(r.bpm / media, 1.0, 0.005) << r.bpm << " for " << media;
        if (d.genero == zunda::testing::Genero::Breaks) {
            EXPECT_EQ(r.tom.tonica, d.tonica) << r.tom.nome;
        }
    }
}
