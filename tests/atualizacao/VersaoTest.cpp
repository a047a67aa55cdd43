#include "atualizacao/Versao.h"

#include <gtest/gtest.h>

namespace za = zunda::atualizacao;

TEST(Versao, ComparesAsReleasesAreOrdered) {
    // Each pair: a < b.
    const std::pair<const char*, const char*> menores[] = {
        {"0.1.1", "0.1.2"},         {"0.1.9", "0.1.10"},           {"0.9.0", "1.0.0"},        {"1.2", "1.2.1"},
        {"0.2.0-beta", "0.2.0"},    {"0.2.0-alpha", "0.2.0-beta"}, {"1.0.0-2", "1.0.0-10"},   {"1.0.0-9", "1.0.0-rc"},
        {"1.0.0-rc", "1.0.0-rc.1"}, {"v0.1.1", "0.1.2"},           {"0.1.1", "0.1.2+build9"}, {"2.0.0-rc.1", "2.0.0"},
    };
    for (auto [a, b] : menores) {
        EXPECT_TRUE(za::maisNova(b, a)) << a << " < " << b;
        EXPECT_FALSE(za::maisNova(a, b)) << a << " < " << b;
    }
    for (auto [a, b] : {std::pair{"1.2", "1.2.0"}, std::pair{"v0.1.1", "0.1.1"}, std::pair{"1.0.0+a", "1.0.0+b"}}) {
        EXPECT_EQ(za::comparar(*za::lerVersao(a), *za::lerVersao(b)), 0) << a << " = " << b;
    }
}

TEST(Versao, WhatIsNotAVersionIsNeverNewer) {
    for (const char* ruim : {"", "v", "1..2", "1.2.", "1.x", "1.2-", "1.2-beta..1", "1.2-beta!", " 1.2", "latest",
                             "99999999999999999999"}) {
        EXPECT_FALSE(za::lerVersao(ruim)) << ruim;
        EXPECT_FALSE(za::maisNova(ruim, "0.1.1")) << ruim;
    }
}
