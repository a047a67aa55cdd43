#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <thread>

#include "ArquivosDeAudio.h"
#include "ProcessoFilho.h"
#include "RodarCli.h"
#include "Sinais.h"
#include "TempDir.h"
#include "library/banco/BancoDeFaixas.h"

using namespace zunda::testing;

TEST(CliImportar, ImportsAnalysesAndListsWhatItKept) {
    TempDir dir;
    const std::string banco = (dir.path() / "banco.sqlite3").string();
    const std::vector<float> batida = groove(126, 11.8, 44100, 0.2);
    gravar(dir.path() / "DJ Um - Batida.wav", wav16({batida, batida}, 44100));
    gravar(dir.path() / "quebrada.mp3", std::vector<std::uint8_t>(5000, 0x33));
    gravar(dir.path() / "notas.txt", {'o', 'i'});

    Saida r = rodar({"importar", "--banco", banco, (dir.path() / "DJ Um - Batida.wav").string(),
                     (dir.path() / "quebrada.mp3").string(), (dir.path() / "notas.txt").string(),
                     (dir.path() / "sumiu.mp3").string()});
    EXPECT_EQ(r.status, 1) << "a missing file and a failed analysis are failures\n" << r.err;
    EXPECT_NE(r.err.find("não encontrei " + (dir.path() / "sumiu.mp3").string()), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("não é um arquivo de música que eu leia"), std::string::npos);
    // The two are analysed side by side and reported as each finishes, counting up.
    EXPECT_NE(r.err.find("] DJ Um - Batida.wav: 126"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("] quebrada.mp3: erro: "), std::string::npos) << r.err;
    EXPECT_LT(r.err.find("[1/2] "), r.err.find("[2/2] ")) << r.err;
    EXPECT_EQ(r.out, "2 músicas novas, 1 analisadas, 1 com erro; a coleção tem 2.\n");

    // Again: nothing new, and nothing decoded again unless asked.
    r = rodar({"importar", "--banco", banco, (dir.path() / "DJ Um - Batida.wav").string(),
               (dir.path() / "quebrada.mp3").string()});
    EXPECT_NE(r.err.find("já está na coleção"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("quebrada.mp3 (erro: "), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("analisando"), std::string::npos) << r.err;
    r = rodar({"importar", "--banco", banco, "--reanalisar", (dir.path() / "quebrada.mp3").string()});
    EXPECT_NE(r.err.find("[1/1] quebrada.mp3: erro"), std::string::npos) << r.err;

    r = rodar({"listar", "--banco", banco, "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto lista = nlohmann::json::parse(r.out);
    ASSERT_EQ(lista.size(), 2u);
    EXPECT_EQ(lista[0]["titulo"], "Batida");
    EXPECT_EQ(lista[0]["artista"], "DJ Um");
    EXPECT_EQ(lista[0]["estado"], "pronta");
    EXPECT_EQ(lista[0]["formato"]["conteiner"], "wav");
    EXPECT_EQ(lista[0]["formato"]["bits"], 16);
    EXPECT_NEAR(lista[0]["bpm"].get<double>(), 126, 1);
    EXPECT_FALSE(lista[0]["hotCues"].empty());
    EXPECT_EQ(lista[1]["estado"].get<std::string>().rfind("erro: não consegui decodificar quebrada.mp3", 0), 0u)
        << "the failure is stored with its reason";
    EXPECT_EQ(lista[1]["id"], 2);

    r = rodar({"listar", "--banco", banco});
    EXPECT_NE(r.out.find("analisada   DJ Um - Batida"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(" 0:11 "), std::string::npos) << "11.8 s, rounded down as the window shows it\n" << r.out;
    EXPECT_NE(r.out.find("erro: não consegui decodificar quebrada.mp3"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("2 músicas · 1 analisadas"), std::string::npos) << r.out;
}

TEST(CliImportar, FoldersAndUsageErrors) {
    TempDir dir;
    const std::string banco = (dir.path() / "banco.sqlite3").string();
    std::filesystem::create_directories(dir.path() / "set" / "sub");
    gravar(dir.path() / "set" / "sub" / "b.wav", wav16({seno(440, 1, 44100)}, 44100));
    gravar(dir.path() / "set" / "a.wav", wav16({seno(440, 1, 44100)}, 44100));
    gravar(dir.path() / "set" / "capa.jpg", {1, 2, 3});
    Saida r = rodar({"importar", "--banco", banco, (dir.path() / "set").string()});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "2 músicas novas, 2 analisadas, 0 com erro; a coleção tem 2.\n");
    r = rodar({"listar", "--banco", banco, "--json"});
    const auto lista = nlohmann::json::parse(r.out);
    ASSERT_EQ(lista.size(), 2u);
    EXPECT_EQ(lista[0]["arquivo"], "a.wav");
    EXPECT_EQ(lista[1]["arquivo"], "b.wav");

    EXPECT_EQ(rodar({"importar", "--banco", banco}).status, 2);
    EXPECT_EQ(rodar({"importar", "--banco"}).status, 2);
    for (const char* n : {"0", "dois", "2x"}) {
        r = rodar({"importar", "--banco", banco, "--trabalhadores", n, (dir.path() / "set").string()});
        EXPECT_EQ(r.status, 2) << n;
        EXPECT_NE(r.err.find("--trabalhadores quer um número de 1 a 64"), std::string::npos) << r.err;
    }
    EXPECT_EQ(rodar({"listar", "--xml"}).status, 2);
    EXPECT_EQ(rodar({"listar", "--banco", banco, "demais"}).status, 2);

    std::filesystem::create_directories(dir.path() / "pasta.sqlite3");
    r = rodar({"listar", "--banco", (dir.path() / "pasta.sqlite3").string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("não consegui abrir o banco da coleção"), std::string::npos) << r.err;

    r = rodar({"listar", "--banco", (dir.path() / "vazio.sqlite3").string()});
    EXPECT_EQ(r.out, "A coleção está vazia.\n");
}

TEST(CliColecao, AStoreThatCannotBeUsedFailsEveryVerbAndIsNeverWritten) {
    TempDir dir;
    const std::filesystem::path musica = dir.path() / "a.wav";
    gravar(musica, wav16({seno(440, 1, 44100)}, 44100));
    const std::filesystem::path bom = dir.path() / "bom.sqlite3";
    ASSERT_EQ(rodar({"importar", "--banco", bom.string(), musica.string()}).status, 0);
    // Every page after the first overwritten: the header reads, the tracks do not.
    std::vector<std::uint8_t> bytes = lerBytes(bom);
    ASSERT_GT(bytes.size(), 8192u);
    std::fill(bytes.begin() + 4096, bytes.end(), 0x5A);
    gravar(dir.path() / "danificado.sqlite3", bytes);
    std::filesystem::create_directories(dir.path() / "pasta.sqlite3");
    gravar(dir.path() / "arquivo", {1});
    gravar(dir.path() / "lixo.sqlite3", std::vector<std::uint8_t>(4096, 'x'));

    struct Caso {
        std::string banco, motivo;
    };
    const Caso casos[] = {
        {(dir.path() / "pasta.sqlite3").string(), "não consegui abrir o banco da coleção"},
        {(dir.path() / "arquivo" / "banco.sqlite3").string(), "não consegui abrir o banco da coleção"},
        {"", "o caminho do banco está vazio"},
        {(dir.path() / "lixo.sqlite3").string(), "não consegui abrir o banco da coleção"},
        {(dir.path() / "danificado.sqlite3").string(), "o banco da coleção está danificado"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.banco);
        const auto antes = std::filesystem::is_regular_file(c.banco) ? lerBytes(c.banco) : std::vector<std::uint8_t>{};
        const std::string usb = (dir.path() / "usb").string();
        const std::vector<std::vector<std::string>> verbos = {{"importar", "--banco", c.banco, musica.string()},
                                                              {"listar", "--banco", c.banco},
                                                              {"exportar", "--banco", c.banco, "--destino", usb}};
        for (const auto& v : verbos) {
            const Saida r = rodar(v);
            EXPECT_EQ(r.status, 1) << v[0] << ": " << r.out;
            EXPECT_EQ(r.err.rfind(v[0] + ": ", 0), 0u) << r.err;
            EXPECT_NE(r.err.find(c.motivo), std::string::npos) << r.err;
            EXPECT_EQ(r.out.find("A coleção está vazia."), std::string::npos);
        }
        EXPECT_FALSE(std::filesystem::exists(usb));
        if (!antes.empty()) {
            EXPECT_EQ(lerBytes(c.banco), antes) << "the file was written";
        }
    }
}

// Two zunda-cli imports of the same folder started together, several times
// over fresh collections: each file ends as one track in one place, analysed,
// whichever of them got there first, and counted as new by that one only.
TEST(CliImportar, TwoImportsOfTheSameFilesAtOnceKeepOneTrackAndOnePlaceEach) {
    TempDir dir;
    const std::filesystem::path musica = dir.path() / "musica";
    std::filesystem::create_directories(musica);
    constexpr int kArquivos = 30;
    for (int i = 0; i < kArquivos; ++i)
        gravar(musica / ("Dj " + std::to_string(i) + " - Faixa.wav"), wav16({seno(200 + 10.0 * i, 0.5, 44100)}, 44100));
    for (int rodada = 0; rodada < 4; ++rodada) {
        SCOPED_TRACE("rodada " + std::to_string(rodada));
        const std::string banco = (dir.path() / ("banco" + std::to_string(rodada) + ".sqlite3")).string();
        pid_t pid[2];
        int novas = 0;
        for (int k = 0; k < 2; ++k) {
            pid[k] = iniciarProcesso({ZUNDA_CLI, "importar", "--banco", banco, musica.string()},
                                     dir.path() / ("saida" + std::to_string(k)));
            ASSERT_GT(pid[k], 0);
        }
        for (int k = 0; k < 2; ++k) {
            int status = 0;
            ASSERT_EQ(::waitpid(pid[k], &status, 0), pid[k]);
            const std::vector<std::uint8_t> saida = lerBytes(dir.path() / ("saida" + std::to_string(k)));
            const std::string texto(saida.begin(), saida.end());
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << texto;
            std::smatch m;
            ASSERT_TRUE(std::regex_search(texto, m, std::regex("(\\d+) músicas? novas?"))) << texto;
            novas += std::stoi(m[1]);
        }
        EXPECT_EQ(novas, kArquivos) << "each new track reported by the import that stored it";
        const Saida r = rodar({"listar", "--banco", banco, "--json"});
        ASSERT_EQ(r.status, 0) << r.err;
        const nlohmann::json lista = nlohmann::json::parse(r.out);
        ASSERT_EQ(lista.size(), static_cast<std::size_t>(kArquivos));
        std::set<std::string> caminhos;
        for (const auto& f : lista) {
            caminhos.insert(f["caminho"].get<std::string>());
            EXPECT_EQ(f["estado"], "pronta") << f["arquivo"];
        }
        EXPECT_EQ(caminhos.size(), static_cast<std::size_t>(kArquivos)) << "a file twice";
        // The places as stored (the store is read off the UI thread, as the program does).
        std::set<std::int64_t> lugares;
        std::thread([&] {
            for (const zunda::library::Faixa& f : zunda::library::BancoDeFaixas(banco).lerTodas())
                lugares.insert(f.ordem);
        }).join();
        EXPECT_EQ(lugares.size(), static_cast<std::size_t>(kArquivos)) << "two tracks in one place";
    }
}
