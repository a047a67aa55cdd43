// zunda-cli spotify cruzar: a saved playlist against a collection stored by the tests.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "RodarCli.h"
#include "TempDir.h"
#include "library/banco/BancoDeFaixas.h"

using namespace zunda::testing;
namespace fs = std::filesystem;

namespace {

void escrever(const fs::path& p, const std::string& texto) {
    std::ofstream(p, std::ios::binary) << texto;
}

std::string ler(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// A collection of two ready tracks, written straight to the store.
std::string colecao(const fs::path& pasta) {
    const fs::path banco = pasta / "banco.sqlite3";
    zunda::library::BancoDeFaixas db(banco);
    int ordem = 0;
    for (auto [titulo, artista] : {std::pair{"Strobe", "deadmau5"}, std::pair{"Avicii - Levels", ""}}) {
        zunda::library::Faixa f;
        f.ordem = ++ordem;
        f.titulo = titulo;
        f.artista = artista;
        f.arquivo = std::string(titulo) + ".mp3";
        f.caminho = (pasta / f.arquivo).string();
        f.chave = f.arquivo + "|1|1";
        f.estado = zunda::library::kPronta;
        f.duracao = 300;
        db.guardar(f);
    }
    return banco.string();
}

// Two pages as the Web API returns a playlist's items (the current "item" form).
const char* const kPaginas = R"J([
  {"items":[{"item":{"type":"track","name":"Strobe (Original Mix)","artists":[{"name":"deadmau5"}],"duration_ms":634000,
             "external_urls":{"spotify":"https://open.spotify.com/track/1"}}},
            {"item":{"type":"episode","name":"Podcast"}}],
   "next":"https://api.spotify.com/v1/playlists/x/items?offset=2&limit=50"},
  {"items":[{"item":{"type":"track","name":"Levels","artists":[{"name":"Avicii"}],"duration_ms":199000}},
            {"item":{"type":"track","name":"Faltando \"Já\"","artists":[{"name":"Alguém"},{"name":"Outro"}],
                     "external_urls":{"spotify":"https://open.spotify.com/track/3"}}}],
   "next":null}])J";

}  // namespace

TEST(CliSpotify, MatchesASavedPlaylistAndWritesTheShoppingList) {
    TempDir dir;
    const std::string banco = colecao(dir.path());
    escrever(dir.path() / "itens.json", kPaginas);
    const fs::path csv = dir.path() / "faltam.csv";

    Saida r =
        rodar({"spotify", "cruzar", (dir.path() / "itens.json").string(), "--banco", banco, "--csv", csv.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "tenho  deadmau5 · Strobe (Original Mix)  = Strobe\n"
              "tenho  Avicii · Levels  = Avicii - Levels\n"
              "falta  Alguém, Outro · Faltando \"Já\"\n"
              "Você tem 2 de 3.\n");
    EXPECT_EQ(ler(csv),
              "\xEF\xBB\xBF"
              "artista;titulo;spotify;beatport\n"
              "\"Alguém, Outro\";\"Faltando \"\"Já\"\"\";\"https://open.spotify.com/track/3\";"
              "\"https://www.beatport.com/search?q=Algu%C3%A9m%20Faltando%20%22J%C3%A1%22\"");

    // One page alone, as JSON.
    escrever(dir.path() / "uma.json", R"({"items":[{"track":{"name":"Levels","artists":[{"name":"Avicii"}]}}]})");
    r = rodar({"spotify", "cruzar", (dir.path() / "uma.json").string(), "--banco", banco, "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto j = nlohmann::json::parse(r.out);
    ASSERT_EQ(j.size(), 1u);
    EXPECT_EQ(j[0]["tenho"]["titulo"], "Avicii - Levels");
    EXPECT_EQ(j[0]["bandcamp"], "https://bandcamp.com/search?q=Avicii%20Levels");
}

TEST(CliSpotify, BadInputIsRefusedWithAReason) {
    TempDir dir;
    escrever(dir.path() / "ruim.json", R"({"itens":[]})");
    const struct {
        std::vector<std::string> args;
        int status;
        const char* erro;
    } casos[] = {
        {{"spotify"}, 2, "falta o subcomando"},
        {{"spotify", "baixar"}, 2, "subcomando desconhecido: baixar"},
        {{"spotify", "cruzar"}, 2, "falta o arquivo"},
        {{"spotify", "cruzar", (dir.path() / "nada.json").string()}, 1, "não consegui ler"},
        {{"spotify", "cruzar", (dir.path() / "ruim.json").string()}, 1, "não é uma lista de itens do Spotify"},
    };
    for (const auto& c : casos) {
        const Saida r = rodar(c.args);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_NE(r.err.find(c.erro), std::string::npos) << r.err;
        EXPECT_TRUE(r.out.empty());
    }
}
