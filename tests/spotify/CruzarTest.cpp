// Matching playlist songs against the collection, the store links and the shopping list.
#include "spotify/Cruzar.h"

#include <gtest/gtest.h>

#include "spotify/ListaDeCompras.h"

namespace sp = zunda::spotify;
using zunda::library::Faixa;

namespace {

std::shared_ptr<Faixa> faixa(std::string titulo, std::string artista = "", double duracao = 0) {
    auto f = std::make_shared<Faixa>();
    f->titulo = std::move(titulo);
    f->artista = std::move(artista);
    f->duracao = duracao;
    return f;
}

sp::FaixaDoSpotify doSpotify(std::string titulo, std::vector<std::string> artistas, double duracao = 0) {
    return {std::move(titulo), std::move(artistas), duracao, "https://open.spotify.com/track/x"};
}

}  // namespace

TEST(Cruzar, Normalisation) {
    const std::pair<const char*, const char*> casos[] = {
        {"Strobe (Original Mix)", "strobe"},
        {"Halo (Radio Edit) [Remastered]", "halo remastered"},
        {"BEYONCÉ — Ça Va?", "beyonce ca va"},
        {"Cafe\xCC\x81 (Extended Mix)", "cafe"},  // a decomposed accent disappears, not split
        {"Ørsted Straße", "rsted stra e"},        // letters with no decomposition are separators
        {"  bad\xFF"
         "byte  ",
         "bad byte"},
        {"Original (original)", "original"},
    };
    for (auto [entrada, saida] : casos)
        EXPECT_EQ(sp::normalizar(entrada), saida) << entrada;
    EXPECT_EQ(sp::palavras("The Chemical Brothers feat. A and B - Mix Original"),
              (std::vector<std::string>{"brothers", "chemical"}));
    EXPECT_DOUBLE_EQ(sp::parecido("Levels", "Avicii - Levels"), 1.0);
    EXPECT_DOUBLE_EQ(sp::parecido("alpha beta", "alpha gamma"), 0.5);
    EXPECT_DOUBLE_EQ(sp::parecido("", "alpha"), 0.0);
}

TEST(Cruzar, MatchingRules) {
    struct Caso {
        const char* oque;
        sp::FaixaDoSpotify s;
        std::vector<std::shared_ptr<Faixa>> colecao;
        int esperada;  // index into colecao, -1: missing
    };
    const std::vector<Caso> casos = {
        {"bracketed suffix removed",
         doSpotify("Strobe (Original Mix)", {"deadmau5"}),
         {faixa("Strobe", "deadmau5")},
         0},
        {"artist found in the file-name title", doSpotify("Levels", {"Avicii"}), {faixa("Avicii - Levels")}, 0},
        {"short title, other artist", doSpotify("Levels", {"Someone"}), {faixa("Levels", "Avicii")}, -1},
        {"short title, other artist, even two words",
         doSpotify("Blue Monday", {"X"}),
         {faixa("Blue Monday", "New Order")},
         -1},
        {"long title, no artist in common: 0.7",
         doSpotify("One More Time Tonight", {"X"}),
         {faixa("One More Time Tonight", "Daft Punk", 300)},
         0},
        {"same, durations 100 s apart: 0.5",
         doSpotify("One More Time Tonight", {"X"}, 200),
         {faixa("One More Time Tonight", "Daft Punk", 300)},
         -1},
        {"durations 90 s apart: no penalty",
         doSpotify("One More Time Tonight", {"X"}, 210),
         {faixa("One More Time Tonight", "Daft Punk", 300)},
         0},
        {"title similarity 0.5 never matches", doSpotify("Alpha Beta", {"Same"}), {faixa("Alpha Gamma", "Same")}, -1},
        {"tie goes to the earlier track",
         doSpotify("Strobe", {"deadmau5"}),
         {faixa("Outra"), faixa("Strobe", "deadmau5"), faixa("Strobe", "deadmau5")},
         1},
        {"the better score wins over order",
         doSpotify("Strobe", {"deadmau5"}, 200),
         {faixa("Strobe", "deadmau5", 500), faixa("Strobe", "deadmau5", 210)},
         1},
        {"extra words in the collection title still match",
         doSpotify("Strobe", {"deadmau5"}),
         {faixa("Strobe (Club Edit)", "deadmau5")},
         0},
        {"empty collection", doSpotify("Strobe", {"deadmau5"}), {}, -1},
    };
    for (const Caso& c : casos) {
        const auto r = sp::cruzar({c.s}, c.colecao);
        ASSERT_EQ(r.size(), 1u) << c.oque;
        EXPECT_EQ(r[0].titulo, c.s.titulo) << c.oque;
        if (c.esperada < 0) {
            EXPECT_EQ(r[0].tenho, nullptr) << c.oque;
        } else {
            EXPECT_EQ(r[0].tenho, c.colecao[c.esperada]) << c.oque;
        }
    }
}

TEST(Cruzar, KeepsPlaylistOrderAndSendsARepeatedSongOnce) {
    const std::vector<std::shared_ptr<Faixa>> colecao = {faixa("Strobe", "deadmau5"), faixa("Levels", "Avicii")};
    const auto r = sp::cruzar({doSpotify("Levels", {"Avicii"}), doSpotify("Nada", {"X"}),
                               doSpotify("Strobe (Radio Edit)", {"deadmau5"}), doSpotify("Levels", {"Avicii"})},
                              colecao);
    ASSERT_EQ(r.size(), 4u);
    EXPECT_EQ(r[0].tenho, colecao[1]);
    EXPECT_EQ(r[1].tenho, nullptr);
    EXPECT_EQ(r[2].tenho, colecao[0]);
    EXPECT_EQ(r[3].tenho, colecao[1]);
    EXPECT_EQ(sp::casadas(r), (std::vector<std::shared_ptr<Faixa>>{colecao[1], colecao[0]}));
}

TEST(Cruzar, StoreSearchesAndTheShoppingListBytes) {
    const auto onde = sp::ondeComprar(doSpotify("Ça (Live)!", {"Daft Punk", "Outro"}));
    EXPECT_EQ(onde.beatport, "https://www.beatport.com/search?q=Daft%20Punk%20%C3%87a%20(Live)!");
    EXPECT_EQ(onde.bandcamp, "https://bandcamp.com/search?q=Daft%20Punk%20%C3%87a%20(Live)!");
    EXPECT_EQ(sp::ondeComprar(doSpotify("Solo", {})).beatport, "https://www.beatport.com/search?q=Solo");

    std::vector<sp::FaixaCruzada> cruzado(3);
    static_cast<sp::FaixaDoSpotify&>(cruzado[0]) = {"Tenho", {"A"}, 0, "l0"};
    cruzado[0].tenho = faixa("Tenho", "A");
    static_cast<sp::FaixaDoSpotify&>(cruzado[1]) = {"Diz \"oi\"", {"B", "C"}, 0, "https://open.spotify.com/track/1"};
    static_cast<sp::FaixaDoSpotify&>(cruzado[2]) = {"Só", {}, 0, ""};
    EXPECT_EQ(sp::listaDeCompras(cruzado),
              "\xEF\xBB\xBF"
              "artista;titulo;spotify;beatport\n"
              "\"B, C\";\"Diz \"\"oi\"\"\";\"https://open.spotify.com/track/1\";"
              "\"https://www.beatport.com/search?q=B%20Diz%20%22oi%22\"\n"
              "\"\";\"Só\";\"\";\"https://www.beatport.com/search?q=S%C3%B3\"");
    // Titles and artists that a spreadsheet would run as formulas are written as text.
    for (const char* formula : {"=HYPERLINK(\"x\")", "+1+1", "-2", "@SUM(A1)", "\tTab"}) {
        std::vector<sp::FaixaCruzada> perigo(1);
        static_cast<sp::FaixaDoSpotify&>(perigo[0]) = {formula, {formula}, 0, ""};
        const std::string csv = sp::listaDeCompras(perigo);
        const std::string linha = csv.substr(csv.find('\n') + 1);
        EXPECT_TRUE(linha.starts_with("\"'")) << linha;
        EXPECT_NE(linha.find(";\"'"), std::string::npos) << linha;
    }
    EXPECT_EQ(sp::nomeDaListaDeCompras("Festa de Sábado!! (2026)"), "faltam-Festa_de_S_bado_2026_.csv");
    EXPECT_EQ(sp::nomeDaListaDeCompras("a-b_c"), "faltam-a-b_c.csv");
}
