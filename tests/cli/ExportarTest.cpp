#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <map>
#include <nlohmann/json.hpp>

#include "ArquivosDeAudio.h"
#include "RodarCli.h"
#include "Sinais.h"
#include "TempDir.h"
#include "cli/Plataforma.h"
#include "drive/Anlz.h"
#include "drive/Pdb.h"
#include "drive/StringDS.h"
#include "library/Biblioteca.h"
#include "platform/Dispatcher.h"
#include "platform/sistema/SistemaDeArquivosPosix.h"

using namespace zunda::testing;
namespace fs = std::filesystem;

TEST(CliExportar, WritesADriveThatLerPdbReadsBackCompletely) {
    TempDir dir;
    const std::string banco = (dir.path() / "banco.sqlite3").string();
    const fs::path usb = dir.path() / "usb";
    std::vector<std::string> args = {"exportar", "--destino", usb.string(), "--banco", banco, "--playlist", "Sexta"};
    const std::vector<std::pair<std::string, double>> faixas = {
        {"DJ Um - Batida.wav", 124}, {"Zé - Música Boa.wav", 128}, {"Sem traço.wav", 100}};
    for (const auto& [nome, bpm] : faixas) {
        const std::vector<float> x = groove(bpm, 12, 44100);
        gravar(dir.path() / nome, wav16({x, x}, 44100));
        args.push_back((dir.path() / nome).string());
    }

    Saida r = rodar(args);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("Gravando 10 de 10 arquivos..."), std::string::npos) << r.err;
    // (A test folder is no FAT32 drive: a note may come first, naming its file system.)
    EXPECT_TRUE(r.out.starts_with("Pendrive pronto. ")) << r.out;
    EXPECT_NE(r.out.find("Lido de volta: 3 faixas, playlist \"Sexta\". Músicas: 3 copiadas, 0 já estavam no pendrive. "
                         "Ejete o pendrive antes de tirar.\n"),
              std::string::npos)
        << r.out;

    r = rodar({"ler-pdb", (usb / "PIONEER/rekordbox/export.pdb").string(), "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto pdb = nlohmann::json::parse(r.out);
    EXPECT_FALSE(pdb["incompleto"].get<bool>());
    ASSERT_EQ(pdb["faixas"].size(), 3u);
    EXPECT_EQ(pdb["tabelas"]["cores"], 8);
    EXPECT_EQ(pdb["tabelas"]["colunas"], 27);
    EXPECT_EQ(pdb["playlists"][0]["name"], "Sexta");
    EXPECT_EQ(pdb["itens"].size(), 3u);
    EXPECT_EQ(pdb["faixas"][1]["title"], "Música Boa");
    EXPECT_EQ(pdb["artistas"]["2"], "Zé");
    for (std::size_t i = 0; i < 3; ++i) {
        const auto& f = pdb["faixas"][i];
        EXPECT_EQ(f["id"], i + 1);
        EXPECT_NEAR(f["bpm"].get<double>(), faixas[i].second, 1) << f;
        EXPECT_EQ(f["sampleRate"], 44100);
        EXPECT_EQ(f["duracao"], 12);
        EXPECT_NE(f["keyId"], 0);
        const fs::path musica = usb / f["filePath"].get<std::string>().substr(1);
        EXPECT_EQ(lerBytes(musica), lerBytes(dir.path() / faixas[i].first)) << musica;
        const std::string dat = (usb / f["analyzePath"].get<std::string>().substr(1)).string();
        const Saida anlz = rodar({"ler-anlz", dat, "--json"});
        ASSERT_EQ(anlz.status, 0) << anlz.err;
        const auto secoes = nlohmann::json::parse(anlz.out);
        EXPECT_EQ(secoes[0]["caminho"], f["filePath"]);
        EXPECT_EQ(secoes[2]["tag"], "PQTZ");
        EXPECT_GT(secoes[2]["beats"].get<int>(), 8);
    }

    // The text forms name what they found.
    r = rodar({"ler-pdb", (usb / "PIONEER/rekordbox/export.pdb").string()});
    EXPECT_NE(r.out.find("3 faixas, 1 playlist"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("/Contents/Sem artista/Sem traço.wav"), std::string::npos) << r.out;
    const std::string dat = pdb["faixas"][0]["analyzePath"].get<std::string>().substr(1);
    r = rodar({"ler-anlz", (usb / (dat.substr(0, dat.size() - 3) + "EXT")).string()});
    EXPECT_NE(r.out.find("PWV5"), std::string::npos) << r.out;

    // Exporting the stored collection again, without files, keeps the first
    // database and copies nothing that is already there.
    r = rodar({"exportar", "--destino", usb.string(), "--banco", banco});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("Já havia um export.pdb"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Músicas: 0 copiadas, 3 já estavam no pendrive."), std::string::npos) << r.out;
    int copias = 0;
    for (const auto& e : fs::directory_iterator(usb / "PIONEER/rekordbox")) {
        copias += e.path().filename().string().starts_with("export.pdb.antes-zundadj-");
    }
    EXPECT_EQ(copias, 1);
}

// The file type in each row is the container the decoder found, whatever the
// file is called.
TEST(CliExportar, EachRowCarriesItsFilesRealType) {
    TempDir dir;
    const std::string banco = (dir.path() / "banco.sqlite3").string();
    const fs::path usb = dir.path() / "usb";
    const Canais som = {groove(120, 4, 44100), groove(120, 4, 44100)};
    std::vector<std::string> args = {"exportar", "--destino", usb.string(), "--banco", banco};
    std::map<std::string, int> esperado;
    auto juntar = [&](const std::string& nome, int tipo) {
        args.push_back((dir.path() / nome).string());
        esperado[nome.substr(0, nome.rfind('.'))] = tipo;
    };
    gravar(dir.path() / "a.wav", wav16(som, 44100));
    juntar("a.wav", 0x0B);
    gravar(dir.path() / "b.aiff", aiff16(som, 44100));
    juntar("b.aiff", 0x0C);
    gravar(dir.path() / "wav com nome de mp3.mp3", wav16(som, 44100));
    juntar("wav com nome de mp3.mp3", 0x0B);
    ASSERT_EQ(codificar(dir.path() / "c.flac", som, 44100, "flac"), "");
    juntar("c.flac", 5);
    if (temCodificador("libmp3lame")) {
        ASSERT_EQ(codificar(dir.path() / "d.mp3", som, 44100, "libmp3lame", 192000), "");
        juntar("d.mp3", 1);
    }
    if (temCodificador("aac")) {
        ASSERT_EQ(codificar(dir.path() / "e.m4a", som, 44100, "aac", 192000), "");
        juntar("e.m4a", 4);
    }
    Saida r = rodar(args);
    ASSERT_EQ(r.status, 0) << r.err;
    r = rodar({"ler-pdb", (usb / "PIONEER/rekordbox/export.pdb").string(), "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto pdb = nlohmann::json::parse(r.out);
    ASSERT_EQ(pdb["faixas"].size(), esperado.size());
    for (const auto& f : pdb["faixas"]) {
        EXPECT_EQ(f["fileType"], esperado.at(f["title"].get<std::string>())) << f["title"];
        EXPECT_EQ(f["sampleDepth"], 16) << f["title"];
    }
}

TEST(CliExportar, TheChosenPlayersDecideWhatGoesUnlessTheUserInsists) {
    TempDir dir;
    const std::string banco = (dir.path() / "banco.sqlite3").string();
    const fs::path usb = dir.path() / "usb";
    const Canais som = {groove(120, 4, 44100)};
    gravar(dir.path() / "a.wav", wav16(som, 44100));
    ASSERT_EQ(codificar(dir.path() / "b.flac", som, 44100, "flac"), "");
    const std::vector<std::string> base = {"exportar",
                                           "--destino",
                                           usb.string(),
                                           "--banco",
                                           banco,
                                           (dir.path() / "a.wav").string(),
                                           (dir.path() / "b.flac").string()};
    auto com = [&](std::vector<std::string> mais) {
        std::vector<std::string> args = base;
        args.insert(args.end(), mais.begin(), mais.end());
        return rodar(args);
    };
    Saida r = com({"--aparelhos", "antigos"});
    EXPECT_EQ(r.status, 1);
    // Said before the first file is written, counting only what goes.
    const std::size_t antes = r.err.find(
        "exportar: antes de gravar: 1 de 2 músicas vão para o pendrive. Ficam de fora: b.flac (FLAC não toca no "
        "CDJ-2000NXS e anteriores).");
    EXPECT_NE(antes, std::string::npos) << r.err;
    EXPECT_LT(antes, r.err.find("Gravando")) << r.err;
    EXPECT_NE(r.err.find("exportar: ficou de fora: b.flac (FLAC não toca no CDJ-2000NXS e anteriores)"),
              std::string::npos)
        << r.err;
    EXPECT_FALSE(fs::exists(usb / "Contents/Sem artista/b.flac"));
    r = com({"--aparelhos", "antigos", "--mesmo-assim", "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fs::exists(usb / "Contents/Sem artista/b.flac"));
    EXPECT_EQ(nlohmann::json::parse(r.out)["gravadasMesmoAssim"][0],
              "b.flac (FLAC não toca no CDJ-2000NXS e anteriores)");
    EXPECT_EQ(com({}).status, 0) << "the NXS2, the default, plays FLAC";
    r = com({"--aparelhos", "cdj"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("--aparelhos é antigos"), std::string::npos) << r.err;
}

TEST(CliExportar, NamedFilesLeftOutMakeItAFailureNamingThem) {
    TempDir dir;
    const std::string banco = (dir.path() / "banco.sqlite3").string();
    const fs::path usb = dir.path() / "usb";
    gravar(dir.path() / "boa.wav", wav16({groove(120, 10, 44100)}, 44100));
    gravar(dir.path() / "quebrada.mp3", std::vector<std::uint8_t>(5000, 0x33));
    const Saida r = rodar({"exportar", "--destino", usb.string(), "--banco", banco, (dir.path() / "boa.wav").string(),
                           (dir.path() / "quebrada.mp3").string()});
    EXPECT_EQ(r.status, 1) << r.err;
    const std::size_t antes = r.err.find(
        "exportar: antes de gravar: 1 de 2 músicas vão para o pendrive. Ficam de fora: quebrada.mp3 (erro: ");
    EXPECT_NE(antes, std::string::npos) << r.err;
    EXPECT_LT(antes, r.err.find("Gravando")) << r.err;
    EXPECT_NE(r.err.find("exportar: ficou de fora: quebrada.mp3 (erro: "), std::string::npos) << r.err;
    EXPECT_NE(r.out.find("Lido de volta: 1 faixa"), std::string::npos) << r.out;
    EXPECT_TRUE(fs::exists(usb / "Contents/Sem artista/boa.wav"));
}

TEST(CliExportar, ErrorsAndUsage) {
    TempDir dir;
    const std::string banco = (dir.path() / "banco.sqlite3").string();
    Saida r = rodar({"exportar", "--banco", banco});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("--destino"), std::string::npos);
    for (const char* espera : {"-1", "3601", "logo", "nan"}) {
        r = rodar({"exportar", "--destino", (dir.path() / "usb").string(), "--banco", banco, "--esperar", espera});
        EXPECT_EQ(r.status, 2) << espera;
        EXPECT_NE(r.err.find("--esperar é quantos segundos"), std::string::npos) << r.err;
    }

    r = rodar({"exportar", "--destino", (dir.path() / "usb").string(), "--banco", banco});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("Importe e espere analisar pelo menos uma música."), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(dir.path() / "usb"));

    r = rodar({"exportar", "--destino", (dir.path() / "usb").string(), "--banco", banco,
               (dir.path() / "sumiu.mp3").string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("não encontrei o arquivo"), std::string::npos) << r.err;

    gravar(dir.path() / "lixo.pdb", std::vector<std::uint8_t>(10, 7));
    r = rodar({"ler-pdb", (dir.path() / "lixo.pdb").string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("não é um export.pdb"), std::string::npos) << r.err;
    r = rodar({"ler-anlz", (dir.path() / "lixo.pdb").string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("não é ANLZ"), std::string::npos) << r.err;
    r = rodar({"ler-anlz", (dir.path() / "nada.DAT").string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("No such file"), std::string::npos) << r.err;
    EXPECT_EQ(rodar({"ler-pdb"}).status, 2);
    EXPECT_EQ(rodar({"ler-anlz", "a", "b"}).status, 2);
}

TEST(CliLeitores, RefuseImpossibleFilesBeforeReadingThemWhole) {
    TempDir dir;
    zunda::drive::Bytes pdb = zunda::drive::montarPdb({});
    zunda::drive::Bytes anlz = zunda::drive::montarDat({});
    struct Caso {
        const char* verbo;
        std::function<void(zunda::drive::Bytes&)> mexer;
        std::uint64_t tamanho;  // sparse: 1 GiB costs nothing on the disk
        std::string mensagem;
    };
    const Caso casos[] = {
        {"ler-pdb", {}, 8ull << 20, "o arquivo é maior que as páginas que o cabeçalho declara"},
        {"ler-pdb", [](zunda::drive::Bytes& b) { zunda::drive::escreverU32LE(&b[0x0C], 0xFFFFFFFF); }, 1ull << 30,
         "1024 MB é grande demais"},
        {"ler-pdb", [](zunda::drive::Bytes& b) { zunda::drive::escreverU32LE(&b[4], 7); }, 0,
         "página de tamanho impossível"},
        {"ler-anlz", [](zunda::drive::Bytes& b) { zunda::drive::escreverU32BE(&b[8], 0xFFFFFFFF); }, 1ull << 30,
         "1024 MB é grande demais"},
        {"ler-anlz", [](zunda::drive::Bytes& b) { zunda::drive::escreverU32BE(&b[8], 1u << 30); }, 0, "ANLZ truncado"},
    };
    for (const Caso& c : casos) {
        zunda::drive::Bytes b = std::string(c.verbo) == "ler-pdb" ? pdb : anlz;
        if (c.mexer) c.mexer(b);
        const fs::path p = dir.path() / "arquivo";
        gravar(p, b);
        if (c.tamanho) fs::resize_file(p, c.tamanho);
        const Saida r = rodar({c.verbo, p.string()});
        EXPECT_EQ(r.status, 1) << c.mensagem;
        EXPECT_NE(r.err.find(c.mensagem), std::string::npos) << r.err;
    }
}

// Another program writing the drive (here a child holding the drive's lock):
// the export waits a moment, refuses, writes nothing and fails. Once that
// program is gone (killed, its lock with it), the export goes through.
TEST(CliExportar, AnotherWriterOnTheDriveMakesItRefuse) {
    TempDir dir;
    const std::string banco = (dir.path() / "banco.sqlite3").string();
    const fs::path usb = dir.path() / "usb";
    fs::create_directories(usb);
    const fs::path musica = dir.path() / "Ana - Um.wav";
    gravar(musica, wav16({groove(124, 6, 44100)}, 44100));
    ASSERT_EQ(rodar({"importar", "--banco", banco, musica.string()}).status, 0);

    int canal[2];
    ASSERT_EQ(::pipe(canal), 0);
    const pid_t filho = ::fork();
    ASSERT_GE(filho, 0);
    if (filho == 0) {
        zunda::platform::SistemaDeArquivosPosix posix;
        const auto trava = posix.travar(usb);
        const char ok = trava ? 'k' : 'x';
        if (::write(canal[1], &ok, 1) != 1) ::_exit(1);
        ::pause();
        ::_exit(0);
    }
    char ok = 0;
    ASSERT_EQ(::read(canal[0], &ok, 1), 1);
    ASSERT_EQ(ok, 'k');
    Saida r = rodar({"exportar", "--banco", banco, "--destino", usb.string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("Outro programa está gravando este pendrive."), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(usb / "PIONEER"));
    ::kill(filho, SIGKILL);
    ::waitpid(filho, nullptr, 0);
    ::close(canal[0]);
    ::close(canal[1]);
    r = rodar({"exportar", "--banco", banco, "--destino", usb.string()});
    EXPECT_EQ(r.status, 0) << r.err;
}

// ler-pdb shows the playlist tree, children in order under their folders, and
// the history sessions the players added.
TEST(CliLerPdb, ShowsThePlaylistTreeAndTheHistory) {
    TempDir dir;
    zunda::drive::EntradaPdb b;
    for (std::uint32_t i = 1; i <= 3; ++i)
        b.tracks.push_back({.id = i, .title = "Faixa " + std::to_string(i), .colorId = i, .rating = 5 - i});
    b.playlists = {{2, "B", 1, 1, false}, {1, "Pasta", 0, 0, true}, {3, "A", 1, 0, false}, {4, "Solta", 0, 1, false}};
    b.entries = {{2, 1, 3}, {1, 3, 3}, {1, 2, 2}};
    zunda::drive::Bytes historico = {9, 0, 0, 0};
    zunda::drive::anexarStrDS(historico, "2026-12-18");
    b.mantidas[11] = {historico};
    b.mantidas[12] = {{2, 0, 0, 0, 9, 0, 0, 0, 2, 0, 0, 0}, {3, 0, 0, 0, 9, 0, 0, 0, 1, 0, 0, 0}};
    gravar(dir.path() / "export.pdb", zunda::drive::montarPdb(b));

    Saida r = rodar({"ler-pdb", (dir.path() / "export.pdb").string(), "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto j = nlohmann::json::parse(r.out);
    const auto& arvore = j["arvore"];
    ASSERT_EQ(arvore.size(), 2u) << arvore;
    EXPECT_EQ(arvore[0]["name"], "Pasta");
    ASSERT_EQ(arvore[0]["filhos"].size(), 2u) << arvore;
    EXPECT_EQ(arvore[0]["filhos"][0]["name"], "A");
    EXPECT_EQ(arvore[0]["filhos"][0]["faixas"], (std::vector<int>{3, 1}));
    EXPECT_EQ(arvore[0]["filhos"][1]["faixas"], (std::vector<int>{2}));
    EXPECT_EQ(arvore[1]["name"], "Solta");
    EXPECT_EQ(arvore[1]["faixas"].size(), 0u);
    ASSERT_EQ(j["historicos"].size(), 1u);
    EXPECT_EQ(j["historicos"][0]["nome"], "Histórico 2026-12-18");
    EXPECT_EQ(j["historicos"][0]["faixas"], (std::vector<int>{3, 2}));
    EXPECT_EQ(j["faixas"][1]["colorId"], 2);
    EXPECT_EQ(j["faixas"][1]["rating"], 3);
    EXPECT_EQ(j["cores"]["3"], "Orange");

    r = rodar({"ler-pdb", (dir.path() / "export.pdb").string()});
    EXPECT_NE(r.out.find("pasta 1 \"Pasta\"\n  playlist 3 \"A\": 2 faixas\n  playlist 2 \"B\": 1 faixa\nplaylist 4 "
                         "\"Solta\": 0 faixas\nHistórico 2026-12-18: 2 faixas\n"),
              std::string::npos)
        << r.out;
}

// A database on the drive that does not read whole is replaced only when asked.
TEST(CliExportar, ADatabaseThatDoesNotReadWholeIsReplacedOnlyWhenAsked) {
    TempDir dir;
    const std::string banco = (dir.path() / "banco.sqlite3").string();
    const fs::path usb = dir.path() / "usb";
    fs::create_directories(usb / "PIONEER/rekordbox");
    gravar(usb / "PIONEER/rekordbox/export.pdb", std::vector<std::uint8_t>(5000, 0xAB));
    gravar(dir.path() / "boa.wav", wav16({groove(120, 10, 44100)}, 44100));
    std::vector<std::string> args = {"exportar", "--destino", usb.string(),
                                     "--banco",  banco,       (dir.path() / "boa.wav").string()};
    Saida r = rodar(args);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("não pode ser lido inteiro"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("rode de novo com --substituir"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(usb / "Contents"));
    args.push_back("--substituir");
    r = rodar(args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("cópia de segurança guardada ao lado"), std::string::npos) << r.out;
}

// --playlists takes the named folders and playlists of the collection (with
// the folders above them), --todas-playlists the whole tree; a name the
// collection lacks stops it before anything is written.
TEST(CliExportar, ChosenPlaylistsGoAsTheirTree) {
    TempDir dir;
    const std::string banco = (dir.path() / "banco.sqlite3").string();
    const fs::path usb = dir.path() / "usb";
    std::vector<std::string> importar = {"importar", "--banco", banco};
    for (const char* nome : {"Ana - Um.wav", "Beto - Dois.wav", "Caio - Tres.wav"}) {
        gravar(dir.path() / nome, wav16({groove(120, 6, 44100)}, 44100));
        importar.push_back((dir.path() / nome).string());
    }
    ASSERT_EQ(rodar(importar).status, 0);
    {
        zunda::platform::ManualDispatcher ui;
        zunda::library::Biblioteca b(ui, zunda::cli::opcoesDaColecao(banco));
        b.restaurar();
        auto faixa = [&](const char* titulo) {
            for (const auto& f : b.faixas())
                if (f->titulo == titulo) return f;
            return std::shared_ptr<zunda::library::Faixa>();
        };
        const std::int64_t sexta = b.criarPasta("Sexta");
        b.adicionarALista(b.criarLista("Abertura", sexta), {faixa("Tres"), faixa("Um")});
        b.adicionarALista(b.criarLista("Fim", sexta), {faixa("Dois")});
        b.adicionarALista(b.criarLista("Solta"), {faixa("Dois"), faixa("Tres")});
        b.adicionarALista(b.criarLista("Rock, Pop"), {faixa("Um")});
        ASSERT_TRUE(b.erroDoBanco().empty()) << b.erroDoBanco();
    }
    auto arvore = [&](const Saida& r) {
        const auto j = nlohmann::json::parse(r.out);
        std::map<int, std::string> titulos;
        for (const auto& f : j["lido"]["faixas"])
            titulos[f["id"].get<int>()] = f["title"];
        std::vector<std::string> linhas;
        std::function<void(const nlohmann::json&, std::string)> descer = [&](const nlohmann::json& nos,
                                                                             std::string recuo) {
            for (const auto& n : nos) {
                std::string l = recuo + n["name"].get<std::string>();
                for (const auto& id : n.value("faixas", nlohmann::json::array()))
                    l += " " + titulos[id.get<int>()];
                linhas.push_back(l);
                if (n["folder"].get<bool>()) descer(n["filhos"], recuo + "  ");
            }
        };
        descer(j["lido"]["arvore"], "");
        return linhas;
    };
    Saida r = rodar(
        {"exportar", "--banco", banco, "--destino", usb.string(), "--playlists", "Sexta/Abertura,Solta", "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(arvore(r), (std::vector<std::string>{"Sexta", "  Abertura Tres Um", "Solta Dois Tres"}));
    EXPECT_EQ(nlohmann::json::parse(r.out)["lido"]["faixas"].size(), 3u) << "each track once";

    r = rodar({"exportar", "--banco", banco, "--destino", usb.string(), "--todas-playlists", "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(arvore(r), (std::vector<std::string>{"Sexta", "  Abertura Tres Um", "  Fim Dois", "Solta Dois Tres",
                                                   "Rock, Pop Um"}));

    // A name with a comma: escaped, beside another --playlists.
    r = rodar({"exportar", "--banco", banco, "--destino", usb.string(), "--playlists", "Rock\\, Pop", "--playlists",
               "Sexta/Fim", "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(arvore(r), (std::vector<std::string>{"Sexta", "  Fim Dois", "Rock, Pop Um"}));

    const std::vector<std::uint8_t> antes = lerBytes(usb / "PIONEER/rekordbox/export.pdb");
    r = rodar({"exportar", "--banco", banco, "--destino", usb.string(), "--playlists", "Sexta/Nada"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("não há na coleção a playlist ou pasta \"Sexta/Nada\""), std::string::npos) << r.err;
    EXPECT_EQ(lerBytes(usb / "PIONEER/rekordbox/export.pdb"), antes);
    EXPECT_EQ(
        rodar({"exportar", "--banco", banco, "--destino", usb.string(), "--todas-playlists", "--playlist", "X"}).status,
        2);
}

// After the gig: the players' history on the drive becomes playlists of the
// collection, in play order, once.
TEST(CliImportarHistorico, TheDrivesHistoryBecomesAPlaylist) {
    TempDir dir;
    const std::string banco = (dir.path() / "banco.sqlite3").string();
    const fs::path usb = dir.path() / "usb";
    std::vector<std::string> args = {"exportar", "--banco", banco, "--destino", usb.string()};
    for (const char* nome : {"Ana - Um.wav", "Beto - Dois.wav"}) {
        gravar(dir.path() / nome, wav16({groove(120, 6, 44100)}, 44100));
        args.push_back((dir.path() / nome).string());
    }
    ASSERT_EQ(rodar(args).status, 0);
    EXPECT_NE(rodar({"importar-historico", usb.string(), "--banco", banco}).out.find("não tem histórico"),
              std::string::npos);

    const fs::path pdb = usb / "PIONEER/rekordbox/export.pdb";
    zunda::drive::LinhasBrutas linhas = zunda::drive::lerLinhasDoPdb(lerBytes(pdb)).tabelas;
    zunda::drive::Bytes sessao = {5, 0, 0, 0};
    zunda::drive::anexarStrDS(sessao, "2026-12-18");
    linhas[11] = {sessao};
    linhas[12] = {{2, 0, 0, 0, 5, 0, 0, 0, 1, 0, 0, 0}, {1, 0, 0, 0, 5, 0, 0, 0, 2, 0, 0, 0}};
    gravar(pdb, zunda::drive::montarPdb({.mantidas = linhas, .faixasMantidas = 2}));

    Saida r = rodar({"importar-historico", usb.string(), "--banco", banco});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "Histórico 2026-12-18: 2 música(s).\n");
    r = rodar({"importar-historico", usb.string(), "--banco", banco});
    EXPECT_EQ(r.out, "Histórico 2026-12-18: já está na coleção.\n") << r.err;

    zunda::platform::ManualDispatcher ui;
    zunda::library::Biblioteca b(ui, zunda::cli::opcoesDaColecao(banco));
    b.restaurar();
    ASSERT_EQ(b.listas().filhos(0).size(), 1u);
    std::vector<std::string> titulos;
    for (const auto& f : b.faixasDaLista(b.listas().filhos(0)[0]->id))
        titulos.push_back(f->titulo);
    EXPECT_EQ(titulos, (std::vector<std::string>{"Dois", "Um"}));
}
