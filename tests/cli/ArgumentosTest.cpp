#include "cli/Argumentos.h"

#include <gtest/gtest.h>

using zunda::cli::dividirPorVirgulas;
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

// An option given twice keeps both values in order (opcao gives the last).
TEST(Argumentos, RepeatedOptionKeepsEveryValue) {
    auto a = lerArgumentos({"--playlists", "A,B", "--playlists", "C"}, {"playlists"}, {});
    EXPECT_EQ(a.todas("playlists"), (std::vector<std::string>{"A,B", "C"}));
    EXPECT_EQ(a.opcao("playlists"), "C");
    EXPECT_TRUE(a.todas("destino").empty());
}

// "\," keeps a comma inside a name, "\\" a backslash; other backslashes stay.
TEST(Argumentos, CommaListsWithEscapes) {
    struct Caso {
        std::string entrada;
        std::vector<std::string> itens;
    };
    const Caso casos[] = {
        {"A,B", {"A", "B"}},       {"Rock\\, Pop,Sexta/Abertura", {"Rock, Pop", "Sexta/Abertura"}},
        {"a\\\\,b", {"a\\", "b"}}, {"C:\\x,,", {"C:\\x"}},
        {"fim\\", {"fim\\"}},      {",", {}},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(dividirPorVirgulas(c.entrada), c.itens) << c.entrada;
}
