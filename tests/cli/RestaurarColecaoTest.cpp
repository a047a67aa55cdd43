// The collection's last good copy: kept after a read of a collection holding
// tracks that passed the check, never replaced by a damaged database, named
// when the database is damaged, and put back by restaurar-colecao with the
// damaged file set aside.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "ArquivosDeAudio.h"
#include "RodarCli.h"
#include "Sinais.h"
#include "TempDir.h"
#include "library/banco/BancoDeFaixas.h"

using namespace zunda::testing;
namespace fs = std::filesystem;
using zunda::library::BancoDeFaixas;

namespace {

void envelhecer(const fs::path& arquivo) {
    fs::last_write_time(arquivo, fs::file_time_type::clock::now() - std::chrono::hours(49));
}

// Every page after the first overwritten: the header reads, the tracks do not.
void danificar(const fs::path& banco) {
    std::vector<std::uint8_t> bytes = lerBytes(banco);
    ASSERT_GT(bytes.size(), 8192u);
    std::fill(bytes.begin() + 4096, bytes.end(), 0x5A);
    gravar(banco, bytes);
}

}  // namespace

TEST(CliRestaurarColecao, ADamagedCollectionNamesItsCopyAndComesBackFromIt) {
    TempDir dir;
    const fs::path banco = dir.path() / "colecao.sqlite3";
    const fs::path copia = dir.path() / "colecao.copia-boa.sqlite3";
    ASSERT_EQ(BancoDeFaixas::caminhoDaCopiaBoa(banco), copia);
    const fs::path a = dir.path() / "Um - A.wav", b = dir.path() / "Dois - B.wav", c = dir.path() / "Tres - C.wav";
    gravar(a, wav16({seno(440, 1, 44100)}, 44100));
    gravar(b, wav16({seno(550, 1, 44100)}, 44100));
    gravar(c, wav16({seno(660, 1, 44100)}, 44100));

    // The first import's read comes before its tracks: an empty collection has
    // nothing to keep (a copy of it would be offered as the way back).
    ASSERT_EQ(rodar({"importar", "--banco", banco.string(), a.string()}).status, 0);
    EXPECT_FALSE(fs::exists(copia)) << "a copy of the empty collection";
    // The next read keeps one.
    ASSERT_EQ(rodar({"importar", "--banco", banco.string(), b.string()}).status, 0);
    ASSERT_TRUE(fs::is_regular_file(copia));
    const std::vector<std::uint8_t> copiaDeUma = lerBytes(copia);
    // A fresh copy is not made again; a day-old one is.
    ASSERT_EQ(rodar({"importar", "--banco", banco.string(), c.string()}).status, 0);
    EXPECT_EQ(lerBytes(copia), copiaDeUma) << "copied again within the day";
    envelhecer(copia);
    ASSERT_EQ(rodar({"listar", "--banco", banco.string()}).status, 0);
    EXPECT_NE(lerBytes(copia), copiaDeUma) << "a day-old copy was not renewed";
    const std::vector<std::uint8_t> copiaBoa = lerBytes(copia);

    // A database that is not damaged is not replaced: what changed since the
    // copy would go aside with it. Nothing moves, nothing is left behind.
    const std::vector<std::uint8_t> bom = lerBytes(banco);
    const auto entradas = [&] { return std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()); };
    const auto antes = entradas();
    Saida recusa = rodar({"restaurar-colecao", "--banco", banco.string()});
    EXPECT_EQ(recusa.status, 1);
    EXPECT_NE(recusa.err.find("não está danificado; nada foi mudado"), std::string::npos) << recusa.err;
    EXPECT_NE(recusa.err.find("--mesmo-assim"), std::string::npos) << recusa.err;
    EXPECT_EQ(lerBytes(banco), bom);
    EXPECT_EQ(entradas(), antes);

    danificar(banco);
    const std::vector<std::uint8_t> danificado = lerBytes(banco);
    // However old the copy, a damaged database never replaces it.
    envelhecer(copia);
    std::thread([&] { EXPECT_THROW(BancoDeFaixas::guardarCopiaBoa(banco), std::exception); }).join();
    for (const char* verbo : {"listar", "exportar"}) {
        SCOPED_TRACE(verbo);
        std::vector<std::string> args = {verbo, "--banco", banco.string()};
        if (std::string(verbo) == "exportar") args.insert(args.end(), {"--destino", (dir.path() / "usb").string()});
        const Saida r = rodar(args);
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find("o banco da coleção está danificado"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("há uma cópia boa dele de "), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(copia.string()), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("zunda-cli restaurar-colecao"), std::string::npos) << r.err;
    }
    EXPECT_EQ(lerBytes(copia), copiaBoa);
    EXPECT_EQ(lerBytes(banco), danificado);

    Saida r = rodar({"restaurar-colecao", "--banco", banco.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("com 3 música(s)"), std::string::npos) << r.out;
    // The damaged file is kept aside, byte for byte; the copy stays for another time.
    std::vector<fs::path> guardados;
    for (const auto& e : fs::directory_iterator(dir.path())) {
        if (e.path().filename().string().starts_with("colecao.sqlite3.danificado-")) guardados.push_back(e.path());
    }
    ASSERT_EQ(guardados.size(), 1u);
    EXPECT_EQ(lerBytes(guardados[0]), danificado);
    EXPECT_NE(r.out.find(guardados[0].string()), std::string::npos) << r.out;
    EXPECT_EQ(lerBytes(copia), copiaBoa);

    r = rodar({"listar", "--banco", banco.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("A"), std::string::npos);
    EXPECT_NE(r.out.find("Um"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Dois"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Tres"), std::string::npos) << r.out;

    // Asked for all the same, a sound database goes aside under a name that says so.
    r = rodar({"restaurar-colecao", "--banco", banco.string(), "--mesmo-assim"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find(banco.string() + ".antes-de-restaurar-"), std::string::npos) << r.out;
}

TEST(CliRestaurarColecao, WithoutAGoodCopyNothingMoves) {
    TempDir dir;
    const fs::path banco = dir.path() / "colecao.sqlite3";
    const fs::path copia = BancoDeFaixas::caminhoDaCopiaBoa(banco);
    gravar(banco, std::vector<std::uint8_t>(8192, 0x5A));

    struct Caso {
        const char* nome;
        std::vector<std::uint8_t> copia;  // empty: none
        const char* motivo;
    };
    const Caso casos[] = {
        {"no copy", {}, "não há cópia boa"},
        {"a damaged copy", std::vector<std::uint8_t>(8192, 0x33), "não serve"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        if (!c.copia.empty()) gravar(copia, c.copia);
        const Saida r = rodar({"restaurar-colecao", "--banco", banco.string()});
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find(c.motivo), std::string::npos) << r.err;
        EXPECT_EQ(lerBytes(banco), std::vector<std::uint8_t>(8192, 0x5A));
        const auto entradas = std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator());
        EXPECT_EQ(entradas, c.copia.empty() ? 1 : 2) << "a file was left behind";
    }
}
