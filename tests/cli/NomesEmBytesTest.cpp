// A file name is bytes: not always UTF-8, maybe with a newline, up to 255 bytes.
// Every verb that takes or prints a track's name works on a collection that
// holds such names, and its JSON always parses.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "ArquivosDeAudio.h"
#include "FaixasDeAvaliacao.h"
#include "RodarCli.h"
#include "Sinais.h"
#include "TempDir.h"

using namespace zunda::testing;
namespace fs = std::filesystem;

namespace {

nlohmann::json json(const Saida& s) {
    EXPECT_EQ(s.status, 0) << s.err;
    try {
        return nlohmann::json::parse(s.out);
    } catch (const std::exception& e) {
        ADD_FAILURE() << "not JSON: " << e.what() << "\n" << s.out;
        return {};
    }
}

// One item of a saved playlist, matching the Latin-1 named track.
const char* const kItens = R"J([{"items":[{"item":{"type":"track","name":"Caf\u00e9","artists":[{"name":"Jos\u00e9"}],
  "duration_ms":6000}}],"next":null}])J";

}  // namespace

TEST(CliNomesEmBytes, EveryVerbOnNamesThatAreNotUtf8) {
    TempDir dir;
    const std::string banco = (dir.path() / "banco.sqlite3").string();
    const fs::path usb = dir.path() / "usb";
    // Latin-1 bytes, a stray continuation byte, a newline, and the longest name
    // the file system takes (255 bytes, a Latin-1 byte among them).
    std::string longo = "Longo \xe9 - ";
    longo += std::string(255 - longo.size() - 4, 'x') + ".wav";
    const std::vector<std::string> nomes = {"Jos\xe9 - Caf\xe9.wav", "Meio \x80\xff - Batida.wav",
                                            "Duas\nLinhas - Fim.wav", longo};
    ASSERT_EQ(longo.size(), 255u);
    std::vector<std::string> caminhos;
    std::vector<std::string> importar = {"importar", "--banco", banco};
    for (std::size_t i = 0; i < nomes.size(); ++i) {
        const fs::path p = dir.path() / nomes[i];
        gravar(p, wav16({groove(110 + 6.0 * static_cast<double>(i), 6, 44100)}, 44100));
        caminhos.push_back(p.string());
        importar.push_back(p.string());
    }
    Saida r = rodar(importar);
    ASSERT_EQ(r.status, 0) << r.err;

    ASSERT_EQ(rodar({"listar", "--banco", banco}).status, 0);
    const nlohmann::json lista = json(rodar({"listar", "--banco", banco, "--json"}));
    ASSERT_EQ(lista.size(), nomes.size());
    // The bad bytes come out as U+FFFD; the rest of the name as it is.
    EXPECT_EQ(lista[0]["arquivo"], "Jos\xEF\xBF\xBD - Caf\xEF\xBF\xBD.wav");
    EXPECT_EQ(lista[2]["arquivo"], "Duas\nLinhas - Fim.wav");
    for (const auto& f : lista)
        EXPECT_EQ(f["estado"], "pronta") << f;

    // The verbs that take a file by its name: analysed, played, measured.
    for (const std::string& c : caminhos) {
        const nlohmann::json a = json(rodar({"analisar", c, "--json"}));
        EXPECT_NEAR(a.value("duracao", 0.0), 6, 0.1) << a;
        const Saida t = rodar({"tocar", c, "--segundos", "1", "--gravar", (dir.path() / "master.wav").string()});
        EXPECT_EQ(t.status, 0) << t.err;
        EXPECT_TRUE(json(rodar({"bench", "--faixa", c, "--carregamento", "--json"})).is_object());
    }
    // Evaluated under their own names, beside truth files named after them (the
    // 255-byte name has no room left for that suffix).
    const fs::path avaliacao = dir.path() / "avaliacao";
    fs::create_directories(avaliacao);
    for (const std::string& nome : {nomes[0], nomes[2]}) {
        DescricaoDaFaixa d;
        d.nome = nome.substr(0, nome.size() - 4);
        d.compassosPorSecao = 2;
        ASSERT_EQ(gravarFaixaDeAvaliacao(avaliacao, d), "");
    }
    EXPECT_EQ(json(rodar({"avaliar", avaliacao.string(), "--json"}))["total"], 2);

    const nlohmann::json exportado = json(rodar({"exportar", "--destino", usb.string(), "--banco", banco, "--json"}));
    ASSERT_EQ(exportado["lido"]["faixas"].size(), nomes.size()) << exportado;
    const nlohmann::json pdb = json(rodar({"ler-pdb", (usb / "PIONEER/rekordbox/export.pdb").string(), "--json"}));
    ASSERT_EQ(pdb["faixas"].size(), nomes.size());
    for (const auto& f : pdb["faixas"]) {
        const std::string dat = f["analyzePath"].get<std::string>().substr(1);
        const nlohmann::json anlz = json(rodar({"ler-anlz", (usb / dat).string(), "--json"}));
        EXPECT_EQ(anlz[0]["caminho"], f["filePath"]);
        EXPECT_TRUE(fs::is_regular_file(usb / f["filePath"].get<std::string>().substr(1))) << f["filePath"];
    }

    // A playlist matched against these tracks (a match carries its track's path).
    gravar(dir.path() / "itens.json",
           std::vector<std::uint8_t>(kItens, kItens + std::char_traits<char>::length(kItens)));
    const nlohmann::json cruzado =
        json(rodar({"spotify", "cruzar", (dir.path() / "itens.json").string(), "--banco", banco, "--json"}));
    ASSERT_EQ(cruzado.size(), 1u);
    EXPECT_EQ(cruzado[0]["titulo"], "Caf\u00e9");

    // Imported again: the same names, each once.
    r = rodar(importar);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(json(rodar({"listar", "--banco", banco, "--json"})).size(), nomes.size());

    // Out of the collection by the names as the system has them; the files stay.
    r = rodar({"remover", "--banco", banco, caminhos[1], caminhos[2]});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "Tirei 2 música(s) da coleção; os arquivos continuam onde estavam.\n");
    EXPECT_TRUE(fs::exists(caminhos[1]));
    const nlohmann::json resto = json(rodar({"listar", "--banco", banco, "--json"}));
    ASSERT_EQ(resto.size(), 2u);
    EXPECT_EQ(resto[1]["arquivo"].get<std::string>().size(), 255u + 2) << "one Latin-1 byte became U+FFFD";
    r = rodar({"remover", "--banco", banco, caminhos[1]});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("remover: não está na coleção: " + caminhos[1]), std::string::npos) << r.err;
}
