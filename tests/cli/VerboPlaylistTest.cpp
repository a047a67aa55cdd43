// zunda-cli playlist, importar-xml and exportar-xml over a collection stored by the test.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "RodarCli.h"
#include "TempDir.h"
#include "library/Importacao.h"
#include "library/banco/BancoDeFaixas.h"

using namespace zunda::testing;
namespace fs = std::filesystem;

namespace {

std::string ler(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// Ready tracks a.mp3, b.mp3, c.mp3 with their files, written straight to the store.
struct Colecao {
    TempDir dir;
    std::string banco = (dir.path() / "banco.sqlite3").string();
    Colecao() {
        zunda::library::BancoDeFaixas db(banco);
        int ordem = 0;
        for (const char* nome : {"a.mp3", "b.mp3", "c.mp3"}) {
            const fs::path p = musica(nome);
            std::ofstream(p, std::ios::binary) << "bytes de " << nome;
            zunda::library::Faixa f;
            f.ordem = ++ordem;
            f.titulo = fs::path(nome).stem().string();
            f.arquivo = nome;
            f.caminho = p.string();
            f.chave = zunda::library::identificar(p)->chave;
            f.tamanho = static_cast<std::int64_t>(fs::file_size(p));
            f.modificadoMs = zunda::library::identificar(p)->modificadoMs;
            f.estado = zunda::library::kPronta;
            f.bpm = 120 + ordem;
            f.primeiroMs = 100;
            f.hotCues = {{1, 100, "Intro", 0xFF0000}};
            f.cuesAuto = false;
            db.guardar(f);
        }
    }
    fs::path musica(const std::string& nome) const { return dir.path() / nome; }
    Saida rodar(std::vector<std::string> args) const {
        args.insert(args.end(), {"--banco", banco});
        return zunda::testing::rodar(args);
    }
};

std::vector<std::string> titulos(const nlohmann::json& no) {
    std::vector<std::string> r;
    for (const auto& f : no.at("faixas"))
        r.push_back(f.at("titulo"));
    return r;
}

}  // namespace

TEST(CliPlaylist, CreateFillListAndCarryAsM3u8) {
    Colecao c;
    ASSERT_EQ(c.rodar({"playlist", "criar", "Sexta", "--pasta", "Gigs/2026"}).status, 0);
    const fs::path c_ = c.musica("c.mp3"), a = c.musica("a.mp3");
    EXPECT_EQ(c.rodar({"playlist", "adicionar", "Sexta", c_.string(), a.string()}).status, 0);
    const Saida de_novo = c.rodar({"playlist", "adicionar", "Gigs/2026/Sexta", a.string(), c.musica("b.mp3").string()});
    EXPECT_EQ(de_novo.status, 0);
    EXPECT_NE(de_novo.out.find("1 já estavam"), std::string::npos) << de_novo.out;

    const Saida lista = c.rodar({"playlist", "listar", "--json"});
    ASSERT_EQ(lista.status, 0) << lista.err;
    const auto arvore = nlohmann::json::parse(lista.out);
    const auto& sexta = arvore.at(0).at("filhos").at(0).at("filhos").at(0);
    EXPECT_EQ(sexta.at("caminho"), "Gigs/2026/Sexta");
    EXPECT_EQ(titulos(sexta), (std::vector<std::string>{"c", "a", "b"}));

    // Out as M3U8 and back in as a new playlist: the same tracks in the same order.
    const fs::path m3u = c.dir.path() / "sexta.m3u8";
    ASSERT_EQ(c.rodar({"playlist", "exportar-m3u8", "Sexta", m3u.string()}).status, 0);
    EXPECT_EQ(ler(m3u).substr(0, 8), "#EXTM3U\n");
    ASSERT_EQ(c.rodar({"playlist", "importar-m3u8", m3u.string(), "--nome", "Cópia"}).status, 0);
    const auto depois = nlohmann::json::parse(c.rodar({"playlist", "listar", "--json"}).out);
    EXPECT_EQ(depois.at(1).at("caminho"), "Cópia");
    EXPECT_EQ(titulos(depois.at(1)), (std::vector<std::string>{"c", "a", "b"}));

    // Deleting the folder keeps every track in the collection.
    ASSERT_EQ(c.rodar({"playlist", "apagar", "Gigs"}).status, 0);
    EXPECT_EQ(zunda::library::BancoDeFaixas(c.banco).lerTodas().size(), 3u);
    EXPECT_EQ(nlohmann::json::parse(c.rodar({"playlist", "listar", "--json"}).out).size(), 1u);
}

TEST(CliPlaylist, MistakesAreToldAndChangeNothing) {
    Colecao c;
    c.rodar({"playlist", "criar", "Mesma", "--pasta", "A"});
    c.rodar({"playlist", "criar", "Mesma", "--pasta", "B"});
    struct Caso {
        std::vector<std::string> args;
        int status;
        const char* diz;
    };
    const std::vector<Caso> casos = {
        {{"playlist", "adicionar", "Nenhuma", c.musica("a.mp3").string()}, 1, "não há playlist"},
        {{"playlist", "adicionar", "Mesma", c.musica("a.mp3").string()}, 1, "«A/Mesma» «B/Mesma»"},
        {{"playlist", "adicionar", "A", c.musica("a.mp3").string()}, 1, "é uma pasta"},
        {{"playlist", "criar", "  "}, 1, "dê um nome"},
        {{"playlist", "criar", "Mesma", "--pasta", "A"}, 1, "já há «Mesma»"},
        {{"playlist", "criar", "X", "--pasta", "A/Mesma"}, 1, "é uma playlist"},
        {{"playlist", "renomear", "A/Mesma", "B"}, 0, "agora é «A/B»"},
        {{"playlist", "voar"}, 2, "subcomando desconhecido"},
        {{"playlist", "criar"}, 2, "argumentos errados"},
        {{"importar-xml", c.musica("a.mp3").string()}, 1, "quebrado"},
    };
    for (const Caso& k : casos) {
        const Saida s = c.rodar(k.args);
        EXPECT_EQ(s.status, k.status) << k.args[1] << ": " << s.err;
        EXPECT_NE((s.err + s.out).find(k.diz), std::string::npos) << k.args[1] << ": " << s.err << s.out;
    }
    const auto arvore = nlohmann::json::parse(c.rodar({"playlist", "listar", "--json"}).out);
    EXPECT_EQ(arvore.size(), 2u);
    for (const auto& pasta : arvore)
        EXPECT_EQ(pasta.at("filhos").size(), 1u) << "nothing was added or created by a refused line";
}

TEST(CliPlaylist, TheCollectionXmlRoundTripsThroughTheCommandLine) {
    Colecao c;
    c.rodar({"playlist", "criar", "Pista", "--pasta", "Clube"});
    c.rodar({"playlist", "adicionar", "Pista", c.musica("b.mp3").string(), c.musica("a.mp3").string()});
    const fs::path xml = c.dir.path() / "colecao.xml";
    ASSERT_EQ(c.rodar({"exportar-xml", xml.string()}).status, 0);
    const std::string outra = (c.dir.path() / "outra.sqlite3").string();
    const Saida importado = rodar({"importar-xml", xml.string(), "--banco", outra});
    ASSERT_EQ(importado.status, 0) << importado.err;
    EXPECT_NE(importado.out.find("3 músicas novas"), std::string::npos) << importado.out;
    const fs::path volta = c.dir.path() / "volta.xml";
    ASSERT_EQ(rodar({"exportar-xml", volta.string(), "--banco", outra}).status, 0);
    EXPECT_EQ(ler(volta), ler(xml));
    EXPECT_FALSE(fs::exists(volta.string() + ".gravando"));
}
