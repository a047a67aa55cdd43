#include "cli/Avaliacao.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "FaixasDeAvaliacao.h"
#include "RodarCli.h"
#include "TempDir.h"

using namespace zunda::cli;
using zunda::analysis::RespostaAnalise;

namespace {

// 300 beats at 120 BPM from 1 s, bar 1 on the third beat, in A minor, phrases at 1 and 17 s.
Verdade verdade120() {
    Verdade v;
    v.bpm = 120;
    for (int k = 0; k < 300; ++k)
        v.batidas.push_back(1.0 + 0.5 * k);
    v.primeiroCompasso = 2;
    v.tonica = 9;
    v.menor = true;
    v.frases = {1.0, 17.0};
    return v;
}

RespostaAnalise resposta(double bpm, double primeiroMs, double compassoMs, int tonica, bool menor) {
    RespostaAnalise r;
    r.bpm = bpm;
    r.primeiroMs = primeiroMs;
    r.compassoMs = compassoMs;
    r.tom.tonica = tonica;
    r.tom.menor = menor;
    r.tom.confianca = 0.5;
    r.secoes = {{2000, "Intro"}, {17000 + 400, "Drop"}};
    return r;
}

}  // namespace

// The scorer itself: each measure against a truth built by hand.
TEST(Avaliacao, ScoresEachMeasure) {
    const Verdade v = verdade120();
    const NotaDaFaixa certa = avaliarFaixa("a", v, resposta(120, 1000, 2000, 9, true));
    EXPECT_TRUE(certa.bpmExato);
    EXPECT_EQ(certa.razao, "");
    EXPECT_TRUE(certa.gradeOk);
    EXPECT_NEAR(certa.erroInicio, 0, 1e-6);
    EXPECT_TRUE(certa.compassoOk);
    EXPECT_EQ(certa.tom, "exato");
    EXPECT_EQ(certa.frasesAchadas, 1);  // 400 ms off, within one beat
    EXPECT_EQ(certa.limites, 1);
    EXPECT_EQ(certa.limitesCertos, 1);
    // A boundary where the music has none finds no more phrases and costs precision.
    RespostaAnalise demais = resposta(120, 1000, 2000, 9, true);
    demais.secoes.push_back({40000, "Break"});
    const NotaDaFaixa falsa = avaliarFaixa("a", v, demais);
    EXPECT_EQ(falsa.frasesAchadas, 1);
    EXPECT_EQ(falsa.limites, 2);
    EXPECT_EQ(falsa.limitesCertos, 1);

    struct Caso {
        double bpm;
        const char* razao;
    };
    for (const Caso& c : {Caso{60, "1/2"}, Caso{80, "2/3"}, Caso{90, "3/4"}, Caso{160, "4/3"}, Caso{180, "3/2"},
                          Caso{96, "4/5"}, Caso{131, "outra"}}) {
        const NotaDaFaixa n = avaliarFaixa("b", v, resposta(c.bpm, 1000, 2000, 9, true));
        EXPECT_EQ(n.razao, c.razao) << c.bpm;
        EXPECT_FALSE(n.bpmExato);
        EXPECT_FALSE(n.gradeOk) << "no grid scored at the wrong level";
    }
    // 120.05 slides the grid 62 ms over 150 s; bar 1 a beat early; the relative major; a fifth.
    const NotaDaFaixa deriva = avaliarFaixa("c", v, resposta(120.05, 1000, 1500, 0, false));
    EXPECT_FALSE(deriva.bpmExato);
    EXPECT_EQ(deriva.razao, "");
    EXPECT_FALSE(deriva.gradeOk);
    EXPECT_GT(deriva.erroFim, deriva.erroInicio);
    EXPECT_FALSE(deriva.compassoOk);
    EXPECT_EQ(deriva.tom, "relativo");
    EXPECT_EQ(avaliarFaixa("d", v, resposta(120, 1000, 2000, 4, true)).tom, "quinta");
    EXPECT_EQ(avaliarFaixa("e", v, resposta(120, 1000, 2000, 10, true)).tom, "outro");

    const Placar p = somar({certa, deriva});
    EXPECT_EQ(p.bpmExato, 1);
    EXPECT_EQ(p.gradeOk, 1);
    EXPECT_EQ(p.tomRelativo, 1);
    // A steady track flagged as drifting counts against the flag.
    RespostaAnalise aToa = resposta(120, 1000, 2000, 9, true);
    aToa.tempoVaria = true;
    EXPECT_EQ(somar({certa, avaliarFaixa("g", v, aToa)}).variacaoEmConstante, 1);
    EXPECT_EQ(somar({certa, falsa}).limites, 3);
    EXPECT_EQ(somar({certa, falsa}).limitesCertos, 2);
}

// A 70 BPM track is shown at 140: its beats fall on every other line, and that
// is right. A 176 BPM track is shown at 88: every other beat from bar 1 has a
// line, and the beats between the lines are no grid error.
TEST(Avaliacao, AFoldedTempoIsTheRightLevel) {
    struct Caso {
        double bpm, mostrado;
    };
    for (const Caso c : {Caso{70, 140}, Caso{176, 88}}) {
        Verdade v = verdade120();
        v.bpm = c.bpm;
        v.batidas.clear();
        for (int k = 0; k < 200; ++k)
            v.batidas.push_back(1.0 + 60.0 / c.bpm * k);
        const double compassoMs = 1000 + 2 * 60000.0 / c.bpm;
        const NotaDaFaixa n = avaliarFaixa("f", v, resposta(c.mostrado, compassoMs, compassoMs, 9, true));
        EXPECT_DOUBLE_EQ(n.bpmVerdadeiro, c.mostrado);
        EXPECT_TRUE(n.bpmExato) << c.bpm;
        EXPECT_TRUE(n.gradeOk) << c.bpm;
        EXPECT_TRUE(n.compassoOk) << c.bpm;
        // The grid a beat off bar 1 misses every counted beat.
        const NotaDaFaixa fora =
            avaliarFaixa("f", v, resposta(c.mostrado, compassoMs + 60000.0 / c.bpm, compassoMs, 9, true));
        EXPECT_EQ(fora.gradeOk, c.bpm < c.mostrado) << c.bpm;
    }
}

// The harness end to end on its small generated set: tempo at the right level
// and to the hundredth, the grid on every beat, bar 1 and the phrases must
// hold; the key at least on half (see the closing figures for the full set).
TEST(Avaliacao, TheSmallGeneratedSetScoresWell) {
    zunda::testing::TempDir dir;
    for (const auto& d : zunda::testing::conjuntoDeAvaliacao(true))
        ASSERT_EQ(zunda::testing::gravarFaixaDeAvaliacao(dir.path(), d), "") << d.nome;
    const auto s = zunda::testing::rodar({"avaliar", dir.path().string(), "--json"});
    ASSERT_EQ(s.status, 0) << s.err;
    const auto j = nlohmann::json::parse(s.out);
    const int total = j["total"];
    ASSERT_EQ(total, static_cast<int>(zunda::testing::conjuntoDeAvaliacao(true).size()));
    EXPECT_GE(j["bpmExato"].get<int>(), total - 1) << s.out;
    EXPECT_EQ(j["errosDeRazao"], 0) << s.out;
    EXPECT_EQ(j["variacaoEmConstante"], 0) << s.out;
    EXPECT_GE(j["gradeOk"].get<int>(), j["constantes"].get<int>() - 1) << s.out;
    EXPECT_GE(j["compassoOk"].get<int>(), total - 1) << s.out;
    EXPECT_GE(j["tomExato"].get<int>() * 2, total) << s.out;
    EXPECT_GE(j["frasesAchadas"].get<int>() * 2, j["frases"].get<int>()) << s.out;
}

// A folder without truth files is an error said plainly, not an empty table.
TEST(Avaliacao, AFolderWithoutTruthIsAnError) {
    zunda::testing::TempDir dir;
    const auto s = zunda::testing::rodar({"avaliar", dir.path().string()});
    EXPECT_EQ(s.status, 1);
    EXPECT_NE(s.err.find("nenhuma faixa com verdade"), std::string::npos) << s.err;
}
