// Grid edits by hand: each keeps bar 1 on a line and the first line at or
// after 0; a locked grid refuses them all.
#include "library/EdicaoDaGrade.h"

#include <gtest/gtest.h>

#include <functional>

using namespace zunda::library;

namespace {

Faixa grade(double bpm, double primeiroMs, double compassoMs) {
    Faixa f;
    f.estado = kPronta;
    f.bpm = bpm;
    f.primeiroMs = primeiroMs;
    f.compassoMs = compassoMs;
    return f;
}

}  // namespace

TEST(EdicaoDaGrade, EachEditMovesTheGridAndKeepsItConsistent) {
    struct Caso {
        const char* nome;
        double bpm, primeiro, compasso;
        std::function<bool(Faixa&)> edicao;
        double bpmDepois, primeiroDepois, compassoDepois;
    };
    const Caso casos[] = {
        {"x2 keeps both anchors", 120, 100, 1100, dobrarTempo, 240, 100, 1100},
        {"/2 keeps bar 1 and its phase", 120, 100, 1100, metadeDoTempo, 60, 100, 1100},
        {"/2 drops a first line out of phase with bar 1", 120, 100, 600, metadeDoTempo, 60, 600, 600},
        {"a typed tempo re-anchors on bar 1", 120, 100, 1100, [](Faixa& f) { return definirTempo(f, 125); }, 125, 140,
         1100},
        {"bar 1 a beat later", 120, 100, 100, [](Faixa& f) { return moverCompasso(f, 1); }, 120, 100, 600},
        {"bar 1 a beat earlier, before the first line: a bar later", 120, 100, 100,
         [](Faixa& f) { return moverCompasso(f, -1); }, 120, 100, 1600},
        {"nudged later", 120, 100, 600, [](Faixa& f) { return deslocarGrade(f, 5); }, 120, 105, 605},
        {"nudged before 0: the next line is the first", 120, 100, 100, [](Faixa& f) { return deslocarGrade(f, -150); },
         120, 450, 1950},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Faixa f = grade(c.bpm, c.primeiro, c.compasso);
        ASSERT_TRUE(c.edicao(f));
        EXPECT_DOUBLE_EQ(f.bpm, c.bpmDepois);
        EXPECT_NEAR(f.primeiroMs, c.primeiroDepois, 1e-9);
        EXPECT_NEAR(f.compasso(), c.compassoDepois, 1e-9);
        EXPECT_TRUE(f.gradeFixa);
        // Bar 1 lies on a line of the new grid.
        const double batidas = (f.compasso() - f.primeiroMs) / (60000 / f.bpm);
        EXPECT_NEAR(batidas, std::round(batidas), 1e-9);
    }
}

TEST(EdicaoDaGrade, RefusedEditsChangeNothing) {
    struct Caso {
        const char* nome;
        Faixa f;
        std::function<bool(Faixa&)> edicao;
    };
    Faixa travada = grade(120, 100, 100);
    travada.gradeTravada = true;
    const Caso casos[] = {
        {"locked x2", travada, dobrarTempo},
        {"locked nudge", travada, [](Faixa& f) { return deslocarGrade(f, 5); }},
        {"locked bar 1", travada, [](Faixa& f) { return moverCompasso(f, 1); }},
        {"no tempo", grade(0, 100, 100), dobrarTempo},
        {"x2 past the range", grade(250, 100, 100), dobrarTempo},
        {"/2 below the range", grade(30, 100, 100), metadeDoTempo},
        {"a tempo that is no number", grade(120, 100, 100), [](Faixa& f) { return definirTempo(f, std::nan("")); }},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Faixa f = c.f;
        EXPECT_FALSE(c.edicao(f));
        EXPECT_EQ(f.bpm, c.f.bpm);
        EXPECT_EQ(f.primeiroMs, c.f.primeiroMs);
        EXPECT_EQ(f.compassoMs, c.f.compassoMs);
        EXPECT_EQ(f.gradeFixa, c.f.gradeFixa);
    }
    // Unlocking is the one thing a locked grid takes.
    EXPECT_TRUE(travarGrade(travada, false));
    EXPECT_FALSE(travarGrade(travada, false));
    EXPECT_TRUE(dobrarTempo(travada));
}

TEST(EdicaoDaGrade, TapTempoAveragesTheLastTapsAndStartsOverAfterAPause) {
    struct Caso {
        const char* nome;
        std::vector<double> toques;
        std::optional<double> bpm;  // after the last tap
    };
    const Caso casos[] = {
        {"three taps are not enough", {0, 500, 1000}, std::nullopt},
        {"four steady taps", {0, 500, 1000, 1500}, 120},
        {"uneven taps average out", {0, 470, 1000, 1530}, 117.65},
        {"a pause starts over", {0, 500, 1000, 3500, 4000, 4500}, std::nullopt},
        {"and counts anew", {0, 500, 1000, 3500, 3980, 4460, 4940}, 125},
        {"only the last nine count", {0, 1000, 2000, 2500, 3000, 3500, 4000, 4500, 5000, 5500, 6000}, 120},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        TempoPorTap t;
        std::optional<double> bpm;
        for (double ms : c.toques)
            bpm = t.tocar(ms);
        EXPECT_EQ(bpm.has_value(), c.bpm.has_value());
        if (bpm && c.bpm) {
            EXPECT_NEAR(*bpm, *c.bpm, 0.005);
        }
    }
}
