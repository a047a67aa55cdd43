#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "ConsistenciaDoPendrive.h"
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
        analise.padrao.duracao = 2;  // as long as its 300 detail points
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
    EXPECT_EQ(e->log,
              "Lido de volta: 3 faixas, playlist \"Zunda DJ\". Músicas: 3 copiadas, 0 já estavam no pendrive. Ejete o "
              "pendrive antes de tirar.");
    EXPECT_EQ(fins, 1);
    EXPECT_EQ(e->total, 10);
    ASSERT_EQ(progresso.size(), 10u);
    EXPECT_EQ(progresso.front(), "Gravando 1 de 10 arquivos...");
    EXPECT_EQ(progresso.back(), "Gravando 10 de 10 arquivos...");
    EXPECT_EQ(e->musicasCopiadas, 3);
    EXPECT_TRUE(e->deFora.empty());

    ASSERT_TRUE(e->lido);
    ASSERT_EQ(e->lido->faixas.size(), 3u);
    std::vector<std::string> esperados = {"Contents/Ana/Ana - Um.mp3", "Contents/Beto/Beto - Dois.wav",
                                          "Contents/Sem artista/Tres.flac", "PIONEER/.zunda-arquivos",
                                          "PIONEER/rekordbox/export.pdb"};
    for (const FaixaLida& f : e->lido->faixas) {
        esperados.push_back(f.analyzePath.substr(1));
        esperados.push_back(f.analyzePath.substr(1, f.analyzePath.size() - 4) + "EXT");
    }
    std::sort(esperados.begin(), esperados.end());
    EXPECT_EQ(arquivosEm(drive()), esperados);
    EXPECT_EQ(conteudoDe(drive() / "Contents/Ana/Ana - Um.mp3"), conteudoDe(dir.path() / "musica/Ana - Um.mp3"));
    const ConsistenciaDoPendrive c = conferirPendrive(drive(), *e->lido);
    EXPECT_EQ(c.consistentes, 3) << ::testing::PrintToString(c.problemas);

    // The waveforms came back from the store for the analysis files.
    const std::string dois = e->lido->faixas[1].analyzePath.substr(1);
    const std::vector<SecaoAnlz> ext = lerAnlz(conteudoDe(drive() / (dois.substr(0, dois.size() - 3) + "EXT")));
    EXPECT_EQ(ext.at(1).tag, "PWV3");
    EXPECT_EQ(ext.at(1).entradas, 300u);
    EXPECT_EQ(ext.back().tag, "PWV4");
    const std::vector<SecaoAnlz> dat = lerAnlz(conteudoDe(drive() / dois));
    EXPECT_EQ(dat.at(0).caminho, "/Contents/Beto/Beto - Dois.wav");
    EXPECT_EQ(dat.at(2).bpm, 128);
    EXPECT_EQ(dat.at(5).cues, 3u) << "the sections became hot cues";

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
              "Lido de volta: 4 faixas, playlist \"Zunda DJ\". Músicas: 1 copiadas, 3 já estavam no pendrive. Já havia "
              "um export.pdb: cópia de segurança guardada ao lado. Ejete o pendrive antes de tirar.");
    EXPECT_EQ(e->total, 4) << "Caio's three files and the database";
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
    const fs::path comoEstava = dir.path() / "pendrive-antes";
    fs::copy(drive(), comoEstava, fs::copy_options::recursive);
    // The next export creates the list of our files (1), Caio's analysis files
    // and music (2 to 4), the old database's backup (5) and the new one (6).
    importar({"Caio - Quatro.mp3"});

    struct Caso {
        const char* nome;
        void (*armar)(SistemaComFalhas&);
        std::string caminho;  // what the message names; "{EXT}" and "{DAT}" stand for Caio's analysis files
    };
    const std::string musica = "/Contents/Caio/Caio - Quatro.mp3";
    const Caso casos[] = {
        {"full disk on create", [](SistemaComFalhas& f) { f.falharAoCriar = 4; }, musica},
        {"drive yanked while writing",
         [](SistemaComFalhas& f) {
             f.falharAoEscrever = 4;
             f.arrancado = true;
             f.erro = EIO;
         },
         musica},
        {"flush", [](SistemaComFalhas& f) { f.falharAoSincronizar = 3; }, "{EXT}"},
        {"rename", [](SistemaComFalhas& f) { f.falharAoRenomear = 2; }, "{DAT}"},
        {"list of our files", [](SistemaComFalhas& f) { f.falharAoCriar = 1; }, "/PIONEER/.zunda-arquivos"},
        {"backup", [](SistemaComFalhas& f) { f.falharAoCriar = 5; }, "/PIONEER/rekordbox/export.pdb"},
        {"database itself", [](SistemaComFalhas& f) { f.falharAoCriar = 6; }, "/PIONEER/rekordbox/export.pdb"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        fs::remove_all(drive());
        fs::copy(comoEstava, drive(), fs::copy_options::recursive);
        SistemaComFalhas falhas;
        c.armar(falhas);
        auto e = fluxo(&falhas);
        ASSERT_TRUE(e->exportar(drive()));
        esperar(*e);
        EXPECT_EQ(e->estado, ExportacaoDoPendrive::Estado::falhou);
        const std::string motivo = ": " + platform::descricaoDoErro(falhas.erro);
        if (c.caminho.starts_with("{")) {
            EXPECT_TRUE(e->log.starts_with("Não gravei /PIONEER/USBANLZ/P")) << e->log;
            EXPECT_TRUE(e->log.ends_with((c.caminho == "{EXT}" ? "/ANLZ0000.EXT" : "/ANLZ0000.DAT") + motivo))
                << e->log;
        } else {
            EXPECT_EQ(e->log, "Não gravei " + c.caminho + motivo);
        }
        EXPECT_TRUE(e->destaque.empty());
        EXPECT_FALSE(e->lido);
        EXPECT_EQ(conteudoDe(drive() / "PIONEER/rekordbox/export.pdb"), antigo);
        const ConsistenciaDoPendrive consistencia = conferirPendrive(drive(), lerPdb(antigo));
        EXPECT_EQ(consistencia.consistentes, 3) << ::testing::PrintToString(consistencia.problemas);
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
