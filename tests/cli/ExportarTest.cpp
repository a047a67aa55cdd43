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
#include "drive/Anlz.h"
#include "drive/Pdb.h"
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
    EXPECT_NE(r.out.find("Lido de volta: 1 faixas"), std::string::npos) << r.out;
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
