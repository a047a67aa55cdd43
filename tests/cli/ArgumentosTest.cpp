#include "cli/Argumentos.h"

#include <gtest/gtest.h>

using zunda::cli::lerArgumentos;

TEST(Argumentos, OptionsFlagsAndPositionals) {
    auto a = lerArgumentos({"a.mp3", "--destino", "/x", "--json", "b.mp3", "--", "--c.mp3"}, {"destino"}, {"json"});
    EXPECT_TRUE(a.erro.empty());
    EXPECT_EQ(a.opcao("destino"), "/x");
    EXPECT_TRUE(a.tem("json"));
    EXPECT_EQ(a.posicionais, (std::vector<std::string>{"a.mp3", "b.mp3", "--c.mp3"}));

    EXPECT_FALSE(lerArgumentos({"--destino"}, {"destino"}, {}).erro.empty());
    EXPECT_FALSE(lerArgumentos({"--nada"}, {}, {}).erro.empty());
}
