#include "library/Harmonia.h"

#include <gtest/gtest.h>

using namespace zunda::library;

namespace {

Faixa faixa(double bpm, const char* camelot, int energia, const char* chave) {
    Faixa f;
    f.chave = chave;
    f.bpm = bpm;
    f.energia = energia;
    if (camelot) {
        Tom t;
        t.camelot = camelot;
        t.confianca = 0.5;
        f.tom = t;
    }
    return f;
}

}  // namespace

TEST(NotaDeMix, ScoresKeyTempoAndEnergy) {
    const struct {
        Faixa ref, f;
        int nota;
        const char* porque;
    } casos[] = {
        {faixa(128, "8A", 6, "r"), faixa(128, "8A", 6, "f"), 100, "identical key, tempo and energy"},
        {faixa(128, "8A", 6, "r"), faixa(64, "8A", 6, "f"), 100, "half tempo is a full tempo match"},
        {faixa(64, "8A", 6, "r"), faixa(128, "8A", 6, "f"), 100, "double tempo is a full tempo match"},
        {faixa(128, "8A", 6, "r"), faixa(128, "10A", 6, "f"), 22 + 35 + 25, "two steps up the wheel"},
        {faixa(128, "8A", 6, "r"), faixa(128, "6A", 6, "f"), 0 + 35 + 25, "two steps down scores nothing"},
        {faixa(128, "8A", 6, "r"), faixa(128, "9A", 6, "f"), 34 + 35 + 25, "neighbour"},
        {faixa(128, "1A", 6, "r"), faixa(128, "12A", 6, "f"), 34 + 35 + 25, "12 and 1 are neighbours"},
        {faixa(128, "8A", 6, "r"), faixa(128, "8B", 6, "f"), 34 + 35 + 25, "relative key"},
        {faixa(128, "8A", 6, "r"), faixa(128, "9B", 6, "f"), 0 + 35 + 25, "other letter, other number"},
        {faixa(128, nullptr, 6, "r"), faixa(128, "8A", 6, "f"), 0 + 35 + 25, "no key on one side"},
        {faixa(200, nullptr, 6, "r"), faixa(209, nullptr, 6, "f"), 43, "4.5 % gives 17.5, +25 = 42.5 rounds up"},
        {faixa(100, nullptr, 6, "r"), faixa(103, nullptr, 6, "f"), 60, "3 % still the full tempo part"},
        {faixa(100, nullptr, 6, "r"), faixa(106.5, nullptr, 6, "f"), 25, "beyond 6 % no tempo part"},
        {faixa(128, "8A", 6, "r"), faixa(128, "8A", 7, "f"), 100, "one step up in energy"},
        {faixa(128, "8A", 6, "r"), faixa(128, "8A", 5, "f"), 90, "one step down"},
        {faixa(128, "8A", 6, "r"), faixa(128, "8A", 8, "f"), 90, "two up"},
        {faixa(128, "8A", 6, "r"), faixa(128, "8A", 9, "f"), 80, "three up"},
        {faixa(128, "8A", 0, "r"), faixa(128, "8A", 5, "f"), 100, "a missing energy counts as 5"},
        {faixa(0, "8A", 6, "r"), faixa(128, "8A", 6, "f"), 0, "no tempo on the reference"},
        {faixa(128, "8A", 6, "r"), faixa(0, "8A", 6, "f"), 0, "no tempo on the candidate"},
        {faixa(128, "8A", 6, "x"), faixa(128, "8A", 6, "x"), 0, "the same track under another copy"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(notaDeMix(&c.ref, &c.f), c.nota) << c.porque;

    const Faixa a = faixa(128, "8A", 6, "a");
    EXPECT_EQ(notaDeMix(&a, &a), 0);
    EXPECT_EQ(notaDeMix(nullptr, &a), 0);
    EXPECT_EQ(notaDeMix(&a, nullptr), 0);
}

TEST(Compativel, TheCamelotWheel) {
    const struct {
        const char *a, *b;
        bool ok;
    } casos[] = {
        {"12A", "1A", true}, {"1A", "12A", true}, {"8A", "8B", true},   {"8A", "9A", true},
        {"8A", "7A", true},  {"8A", "9B", false}, {"8A", "10A", false}, {"8B", "8B", true},
        {"", "8A", false},   {"8A", "", false},   {"13A", "1A", false}, {"8C", "8C", false},
    };
    for (const auto& c : casos)
        EXPECT_EQ(compativel(c.a, c.b), c.ok) << c.a << " " << c.b;
}
