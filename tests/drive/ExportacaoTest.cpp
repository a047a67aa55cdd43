#include <gtest/gtest.h>

#include <fstream>

#include "Hex.h"
#include "PlataformaDeTeste.h"
#include "SistemaComFalhas.h"
#include "drive/Anlz.h"
#include "drive/ExportacaoDoPendrive.h"
#include "library/AmbienteDaBiblioteca.h"
#include "platform/sistema/SistemaDeArquivosPosix.h"

using namespace zunda::drive;
using namespace zunda::testing;
namespace fs = std::filesystem;
namespace platform = zunda::platform;
using std::chrono::system_clock;

namespace {

Bytes conteudoDe(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> arquivosEm(const fs::path& raiz) {
    std::vector<std::string> nomes;
    if (!fs::exists(raiz)) return nomes;
    for (const auto& e : fs::recursive_directory_iterator(raiz)) {
        if (e.is_regular_file()) nomes.push_back(fs::relative(e.path(), raiz).string());
    }
    std::sort(nomes.begin(), nomes.end());
    return nomes;
}

// A stored collection of analysed tracks (their waveforms live only in the
// store) and an export flow over it.
class Exportacao : public ::testing::Test {
protected:
    void SetUp() override {
        analise.padrao.resposta.ondas.prev1200.assign(1200, {1, 2, 3, 4, 5, 6});
        zunda::library::Biblioteca::Opcoes o;
        o.banco = dir.path() / "zunda.db";
        o.analise = analise.funcao();
        biblioteca = std::make_unique<zunda::library::Biblioteca>(ui, zunda::testes::comPlataforma(o));
        importar({"Ana - Um.mp3", "Beto - Dois.wav", "Tres.flac"});
    }

    void importar(const std::vector<std::string>& nomes) {
        std::vector<fs::path> arquivos;
        for (const std::string& n : nomes) {
            arquivos.push_back(arquivoFalso(dir.path() / "musica", n, "conteúdo de " + n + std::string(5000, 'x')));
        }
        biblioteca->adicionar(arquivos);
        esperarFila(*biblioteca, ui);
    }

    std::unique_ptr<ExportacaoDoPendrive> fluxo(platform::SistemaDeArquivos* sistema = nullptr) {
        ExportacaoDoPendrive::Opcoes o;
        o.fs = sistema ? sistema : &posix;
        o.agora = [this] { return agora; };
        auto e = std::make_unique<ExportacaoDoPendrive>(ui, *biblioteca, o);
        e->on("mudou", [this, x = e.get()] {
            if (x->gravando() && x->log.starts_with("Gravando")) progresso.push_back(x->log);
        });
        e->on("fim", [this] { ++fins; });
        return e;
    }

    void esperar(ExportacaoDoPendrive& e) {
        const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (e.gravando() && std::chrono::steady_clock::now() < limite) {
            if (ui.runPending() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ui.runPending();
        ASSERT_FALSE(e.gravando()) << "the export did not end";
    }

    fs::path drive() const {
        fs::create_directories(dir.path() / "pendrive");
        return dir.path() / "pendrive";
    }

    TempDir dir;
    zunda::platform::SistemaDeArquivosPosix posix;
    zunda::platform::ManualDispatcher ui;
    AnaliseRoteirizada analise;
    std::unique_ptr<zunda::library::Biblioteca> biblioteca;
    system_clock::time_point agora = std::chrono::sys_days{std::chrono::year{2026} / 3 / 14} + std::chrono::hours{22};
    std::vector<std::string> progresso;
    int fins = 0;
};

}  // namespace

TEST(DataUtc, FormatsTheUtcDay) {
    EXPECT_EQ(dataUtc(system_clock::time_point{}), "1970-01-01");
    EXPECT_EQ(dataUtc(std::chrono::sys_days{std::chrono::year{2026} / 12 / 31} + std::chrono::seconds{86399}),
              "2026-12-31");
}

TEST_F(Exportacao, WritesTheWholeDriveAndReadsItBack) {
    auto e = fluxo();
    ASSERT_TRUE(e->exportar(drive()));
    esperar(*e);
    ASSERT_EQ(e->estado, ExportacaoDoPendrive::Estado::pronto) << e->log;
    EXPECT_EQ(e->destaque, "Pendrive pronto.");
    EXPECT_EQ(e->log, "Lido de volta: 3 faixas, playlist \"Zunda DJ\". Ejete o pendrive antes de tirar.");
    EXPECT_EQ(fins, 1);
    EXPECT_EQ(e->total, 10);
    ASSERT_EQ(progresso.size(), 10u);
    EXPECT_EQ(progresso.front(), "Gravando 1 de 10 arquivos...");
    EXPECT_EQ(progresso.back(), "Gravando 10 de 10 arquivos...");

    EXPECT_EQ(arquivosEm(drive()),
              (std::vector<std::string>{
                  "Contents/Ana/Ana - Um.mp3", "Contents/Beto/Beto - Dois.wav", "Contents/Sem artista/Tres.flac",
                  "PIONEER/USBANLZ/P000/00000001/ANLZ0000.DAT", "PIONEER/USBANLZ/P000/00000001/ANLZ0000.EXT",
                  "PIONEER/USBANLZ/P000/00000002/ANLZ0000.DAT", "PIONEER/USBANLZ/P000/00000002/ANLZ0000.EXT",
                  "PIONEER/USBANLZ/P000/00000003/ANLZ0000.DAT", "PIONEER/USBANLZ/P000/00000003/ANLZ0000.EXT",
                  "PIONEER/rekordbox/export.pdb"}));
    EXPECT_EQ(conteudoDe(drive() / "Contents/Ana/Ana - Um.mp3"), conteudoDe(dir.path() / "musica/Ana - Um.mp3"));

    // The waveforms came back from the store for the analysis files.
    const std::vector<SecaoAnlz> ext = lerAnlz(conteudoDe(drive() / "PIONEER/USBANLZ/P000/00000002/ANLZ0000.EXT"));
    EXPECT_EQ(ext.at(1).tag, "PWV3");
    EXPECT_EQ(ext.at(1).entradas, 300u);
    EXPECT_EQ(ext.back().tag, "PWV4");
    const std::vector<SecaoAnlz> dat = lerAnlz(conteudoDe(drive() / "PIONEER/USBANLZ/P000/00000002/ANLZ0000.DAT"));
    EXPECT_EQ(dat.at(0).caminho, "/Contents/Beto/Beto - Dois.wav");
    EXPECT_EQ(dat.at(2).bpm, 128);
    EXPECT_EQ(dat.at(5).cues, 3u) << "the sections became hot cues";

    ASSERT_TRUE(e->lido);
    ASSERT_EQ(e->lido->faixas.size(), 3u);
    EXPECT_EQ(e->lido->faixas[0].title, "Um");
    EXPECT_EQ(e->lido->faixas[2].filePath, "/Contents/Sem artista/Tres.flac");
    EXPECT_EQ(e->lido->tons.at(e->lido->faixas[1].keyId), "8A");
    EXPECT_FALSE(e->copiaDeSeguranca);
}

TEST_F(Exportacao, NothingReadyNothingWritten) {
    zunda::library::Biblioteca::Opcoes o;
    o.usarBanco = false;
    o.analisarFila = false;
    zunda::library::Biblioteca vazia(ui, zunda::testes::comPlataforma(o));
    platform::SistemaDeArquivosPosix posix;
    ExportacaoDoPendrive e(ui, vazia, ExportacaoDoPendrive::Opcoes{&posix, {}});
    EXPECT_FALSE(e.exportar(drive()));
    EXPECT_EQ(e.log, "Importe e espere analisar pelo menos uma música.");
    EXPECT_EQ(e.estado, ExportacaoDoPendrive::Estado::parado);
    EXPECT_TRUE(arquivosEm(drive()).empty());
}

TEST_F(Exportacao, ASecondExportKeepsTheFirstDatabase) {
    auto e = fluxo();
    ASSERT_TRUE(e->exportar(drive()));
    esperar(*e);
    const Bytes primeiro = conteudoDe(drive() / "PIONEER/rekordbox/export.pdb");
    importar({"Caio - Quatro.mp3"});
    agora += std::chrono::seconds(30);
    ASSERT_TRUE(e->exportar(drive()));
    esperar(*e);
    ASSERT_EQ(e->estado, ExportacaoDoPendrive::Estado::pronto) << e->log;
    EXPECT_EQ(e->log,
              "Lido de volta: 4 faixas, playlist \"Zunda DJ\". Já havia um export.pdb: cópia de segurança guardada "
              "ao lado. Ejete o pendrive antes de tirar.");
    const auto segundos = std::chrono::floor<std::chrono::seconds>(agora.time_since_epoch()).count();
    const fs::path copia = drive() / "PIONEER/rekordbox" / ("export.pdb.antes-zundadj-" + std::to_string(segundos));
    EXPECT_EQ(e->copiaDeSeguranca, copia);
    EXPECT_EQ(conteudoDe(copia), primeiro);
}

TEST_F(Exportacao, AFailedWriteReportsThePathAndKeepsTheOldDatabase) {
    {
        auto e = fluxo();
        ASSERT_TRUE(e->exportar(drive()));
        esperar(*e);
    }
    const Bytes antigo = conteudoDe(drive() / "PIONEER/rekordbox/export.pdb");
    importar({"Caio - Quatro.mp3"});  // the next export has 13 files; the 12th is Caio's music

    struct Caso {
        const char* nome;
        void (*armar)(SistemaComFalhas&);
        std::string caminho;
    };
    const std::string musica = "/Contents/Caio/Caio - Quatro.mp3";
    const Caso casos[] = {
        {"full disk on create", [](SistemaComFalhas& f) { f.falharAoCriar = 12; }, musica},
        {"drive yanked while writing",
         [](SistemaComFalhas& f) {
             f.falharAoEscrever = 12;
             f.arrancado = true;
             f.erro = EIO;
         },
         musica},
        {"flush", [](SistemaComFalhas& f) { f.falharAoSincronizar = 5; },
         "/PIONEER/USBANLZ/P000/00000002/ANLZ0000.EXT"},
        {"rename", [](SistemaComFalhas& f) { f.falharAoRenomear = 1; }, "/PIONEER/USBANLZ/P000/00000001/ANLZ0000.DAT"},
        // File 13 is the backup of the old database, 14 the new one.
        {"database itself", [](SistemaComFalhas& f) { f.falharAoCriar = 14; }, "/PIONEER/rekordbox/export.pdb"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        SistemaComFalhas falhas;
        c.armar(falhas);
        auto e = fluxo(&falhas);
        ASSERT_TRUE(e->exportar(drive()));
        esperar(*e);
        EXPECT_EQ(e->estado, ExportacaoDoPendrive::Estado::falhou);
        const int erro = falhas.erro;
        EXPECT_EQ(e->log, "Não gravei " + c.caminho + ": " + platform::descricaoDoErro(erro));
        EXPECT_TRUE(e->destaque.empty());
        EXPECT_FALSE(e->lido);
        EXPECT_EQ(conteudoDe(drive() / "PIONEER/rekordbox/export.pdb"), antigo);
        EXPECT_EQ(lerPdb(antigo).faixas.size(), 3u);
        for (const std::string& nome : arquivosEm(drive()))
            EXPECT_EQ(nome.find(".zunda-tmp"), std::string::npos) << nome;
    }
}

TEST_F(Exportacao, RefusesBeforeWritingWhenAMusicFileCannotGo) {
    auto e = fluxo();
    // A sparse file: 4 GiB on paper, nothing on the disk.
    fs::resize_file(dir.path() / "musica/Beto - Dois.wav", 4ull << 30);
    ASSERT_TRUE(e->exportar(drive()));
    esperar(*e);
    EXPECT_EQ(e->estado, ExportacaoDoPendrive::Estado::falhou);
    EXPECT_EQ(e->log,
              "Beto - Dois.wav tem 4 GB ou mais, e um pendrive em FAT32 não guarda um arquivo desse tamanho. Nada foi "
              "gravado.");
    EXPECT_TRUE(arquivosEm(drive()).empty());

    fs::remove(dir.path() / "musica/Beto - Dois.wav");
    ASSERT_TRUE(e->exportar(drive()));
    esperar(*e);
    EXPECT_EQ(e->log, "Não consegui ler " + (dir.path() / "musica/Beto - Dois.wav").string() + ": " +
                          platform::descricaoDoErro(ENOENT) + ". Nada foi gravado.");
    EXPECT_TRUE(arquivosEm(drive()).empty());
}

TEST_F(Exportacao, PlaylistSelection) {
    auto e = fluxo();
    const auto& faixas = biblioteca->faixas();
    const std::string nome = "Noite de sexta no galpão com os amigos da faculdade e convidados especiais";
    e->selecionarPlaylist(nome, {faixas[2]->chave, faixas[0]->chave, faixas[2]->chave, "não está na coleção"});
    EXPECT_EQ(e->nomeDaPlaylist, nome.substr(0, 61)) << "60 characters, one of them two bytes";
    EXPECT_EQ(e->resumo(), "2 músicas da playlist do Spotify " + nome + " vão para o pendrive.");
    ASSERT_TRUE(e->exportar(drive()));
    esperar(*e);
    ASSERT_EQ(e->estado, ExportacaoDoPendrive::Estado::pronto) << e->log;
    ASSERT_EQ(e->lido->faixas.size(), 2u);
    EXPECT_EQ(e->lido->faixas[0].title, "Tres");
    EXPECT_EQ(e->lido->faixas[1].title, "Um");
    EXPECT_EQ(e->lido->playlists.at(0).name, e->nomeDaPlaylist);

    e->usarColecaoToda();
    EXPECT_EQ(e->nomeDaPlaylist, "Zunda DJ");
    EXPECT_EQ(e->resumo(), "3 de 3 músicas analisadas vão para o pendrive.");
    e->nomeDaPlaylist = "";
    ASSERT_TRUE(e->exportar(drive()));
    esperar(*e);
    EXPECT_EQ(e->lido->playlists.at(0).name, "Zunda DJ");
}

TEST_F(Exportacao, DestroyedWhileWritingStopsCleanly) {
    auto e = fluxo();
    ASSERT_TRUE(e->exportar(drive()));
    ASSERT_FALSE(e->exportar(drive())) << "one export at a time";
    // The worker now waits for the UI thread to hand it the first waveforms.
    e.reset();
    ui.runPending();  // nothing posted by the dead flow may run
    EXPECT_EQ(fins, 0);
    EXPECT_FALSE(fs::exists(drive() / "PIONEER/rekordbox/export.pdb"));
}
