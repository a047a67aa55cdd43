#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/statvfs.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <set>

#include "ConsistenciaDoPendrive.h"
#include "FaixasDeTeste.h"
#include "Hex.h"
#include "PlataformaDeTeste.h"
#include "SistemaComFalhas.h"
#include "TabelasDasNotas.h"
#include "drive/Anlz.h"
#include "drive/ExportacaoDoPendrive.h"
#include "drive/GravacaoDoPendrive.h"
#include "drive/HistoricoDoPendrive.h"
#include "drive/ImpressaoDigital.h"
#include "drive/StringDS.h"
#include "library/AmbienteDaBiblioteca.h"
#include "library/IntercambioXml.h"
#include "platform/sistema/SistemaDeArquivosPosix.h"

using namespace zunda::drive;
using namespace zunda::testing;
namespace notas = zunda::testing::notas;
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
        o.fs = sistema ? sistema : &fat;
        o.agora = [this] { return agora; };
        auto e = std::make_unique<ExportacaoDoPendrive>(ui, *biblioteca, o);
        e->on("mudou", [this, x = e.get()] {
            if (x->gravando() && x->log.starts_with("Gravando")) progresso.push_back(x->log);
        });
        e->on("fim", [this] { ++fins; });
        return e;
    }

    // Until the flow's look at the files is over.
    void conferir(ExportacaoDoPendrive& e) {
        const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (e.conferindoFaixas() && std::chrono::steady_clock::now() < limite) {
            if (ui.runPending() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_FALSE(e.conferindoFaixas()) << "the examination did not end";
    }

    void esperar(ExportacaoDoPendrive& e) {
        const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (e.gravando() && std::chrono::steady_clock::now() < limite) {
            if (ui.runPending() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ui.runPending();
        ASSERT_FALSE(e.gravando()) << "the export did not end";
    }

    // Two tracks another program put on a drive, their music in a folder of their own.
    std::vector<zunda::library::Faixa> faixasDeOutroPrograma() const {
        std::vector<zunda::library::Faixa> deles;
        for (const char* nome : {"Zeca - Samba.mp3", "Lia - Choro.wav"}) {
            zunda::library::Faixa f = faixaDeTeste(nome, "", nome);
            f.caminho = arquivoFalso(dir.path() / "deles", nome, std::string("deles: ") + nome).string();
            f.tamanho = static_cast<std::int64_t>(fs::file_size(f.caminho));
            f.duracao = 1;
            deles.push_back(f);
        }
        return deles;
    }

    fs::path drive() const {
        fs::create_directories(dir.path() / "pendrive");
        return dir.path() / "pendrive";
    }

    TempDir dir;
    SistemaComFalhas fat = [] {
        SistemaComFalhas s;
        s.tipoInjetado = "vfat";  // the test folder stands for a FAT32 drive
        return s;
    }();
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
    const ConsistenciaDoPendrive c = conferirPendrive(drive(), conteudoDe(drive() / "PIONEER/rekordbox/export.pdb"));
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
              "Lido de volta: 4 faixas, playlist \"Zunda DJ\". Músicas: 1 copiada, 3 já estavam no pendrive. Já havia "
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
        const ConsistenciaDoPendrive consistencia = conferirPendrive(drive(), antigo);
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
    e->selecionarPlaylists({{"Antes", false, {}, {faixas[1]->chave}}});  // replaced by the playlist below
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

namespace {

std::vector<fs::path> copiasEm(const fs::path& drive) {
    std::vector<fs::path> c;
    for (const auto& e : fs::directory_iterator(drive / "PIONEER/rekordbox")) {
        if (e.path().filename().string().starts_with("export.pdb.antes-zundadj-")) c.push_back(e.path());
    }
    std::sort(c.begin(), c.end());
    return c;
}

}  // namespace

// Each export after the first copies only what changed; the database it replaced
// stays restorable, and what no kept database names any more goes.
TEST_F(Exportacao, AReExportWritesOnlyWhatChanged) {
    auto e = fluxo();
    auto exportar = [&] {
        agora += std::chrono::seconds(10);
        ASSERT_TRUE(e->exportar(drive()));
        esperar(*e);
        ASSERT_EQ(e->estado, ExportacaoDoPendrive::Estado::pronto) << e->log;
    };
    std::map<std::string, std::vector<std::uint8_t>> fontes;
    for (const auto& f : biblioteca->faixas())
        fontes[f->titulo] = conteudoDe(f->caminho);
    exportar();
    const ResumoPdb primeiro = *e->lido;

    // A new grid for one track (a re-analysis, a hand edit): its analysis moves.
    biblioteca->faixas()[0]->bpm = 130;
    ASSERT_TRUE(biblioteca->guardar(*biblioteca->faixas()[0]));
    exportar();
    EXPECT_EQ(e->musicasCopiadas, 0);
    EXPECT_EQ(e->musicasMantidas, 3);
    EXPECT_EQ(e->total, 3) << "the changed track's two analysis files and the database";
    EXPECT_NE(e->lido->faixas[0].analyzePath, primeiro.faixas[0].analyzePath);
    EXPECT_EQ(e->lido->faixas[1].analyzePath, primeiro.faixas[1].analyzePath);
    EXPECT_EQ(conferirPendrive(drive(), conteudoDe(drive() / "PIONEER/rekordbox/export.pdb"), fontes).consistentes, 3);
    ASSERT_EQ(copiasEm(drive()).size(), 1u);
    EXPECT_EQ(conferirPendrive(drive(), conteudoDe(copiasEm(drive())[0]), fontes).consistentes, 3)
        << "the old database still describes its own files";

    // New bytes of the same size in one music file: it goes beside the old one,
    // which the last backup still names.
    const std::string beto = biblioteca->faixas()[1]->caminho;
    std::vector<std::uint8_t> novo = conteudoDe(beto);
    novo[100] ^= 0xFF;
    std::ofstream(beto, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(novo.data()), static_cast<std::streamsize>(novo.size()));
    fontes["Dois"] = novo;
    biblioteca->adicionar({beto});  // the changed file is analysed again before it goes
    esperarFila(*biblioteca, ui);
    exportar();
    EXPECT_EQ(e->musicasCopiadas, 1);
    EXPECT_EQ(e->lido->faixas[1].filePath, "/Contents/Beto/Beto - Dois (2).wav");
    EXPECT_EQ(conferirPendrive(drive(), conteudoDe(drive() / "PIONEER/rekordbox/export.pdb"), fontes).consistentes, 3);
    EXPECT_TRUE(fs::exists(drive() / "Contents/Beto/Beto - Dois.wav"));
    EXPECT_EQ(copiasEm(drive()).size(), 2u) << "our backups are kept, up to the last " << kCopiasDoZunda;
    EXPECT_TRUE(fs::exists(drive() / primeiro.faixas[0].analyzePath.substr(1))) << "the first backup names it";

    // Nothing changed: nothing written but the database; a third backup.
    exportar();
    EXPECT_EQ(e->total, 1);
    EXPECT_EQ(copiasEm(drive()).size(), 3u);
    EXPECT_EQ(e->log.find("Apaguei"), std::string::npos) << e->log;

    // A fourth: the oldest of our backups goes, and with it the first grid's folder.
    const fs::path maisVelha = copiasEm(drive()).front();
    exportar();
    EXPECT_EQ(copiasEm(drive()).size(), 3u);
    EXPECT_FALSE(fs::exists(maisVelha));
    EXPECT_NE(e->log.find("Das cópias de segurança dos exports do Zunda DJ, guardo as 3 mais novas: apaguei 1 mais "
                          "antiga."),
              std::string::npos)
        << e->log;
    EXPECT_FALSE(fs::exists(drive() / primeiro.faixas[0].analyzePath.substr(1)));
    EXPECT_TRUE(fs::exists(drive() / "Contents/Beto/Beto - Dois.wav")) << "the second backup still names it";

    // One more: the old music file goes with the last backup that named it.
    exportar();
    EXPECT_FALSE(fs::exists(drive() / "Contents/Beto/Beto - Dois.wav"));
    EXPECT_EQ(conferirPendrive(drive(), conteudoDe(drive() / "PIONEER/rekordbox/export.pdb"), fontes).consistentes, 3);
    for (const fs::path& c : copiasEm(drive())) {
        const ConsistenciaDoPendrive k = conferirPendrive(drive(), conteudoDe(c));
        EXPECT_EQ(k.consistentes, k.faixas) << c << ::testing::PrintToString(k.problemas);
    }
}

// The owner's export.pdb is replaced only with a copy of it kept beside, whatever
// it holds: one that does not read, one whose music is not on the drive. Neither
// copy is ever removed by a later export.
TEST_F(Exportacao, TheOwnersDatabaseIsKeptUnderABackupNameWhateverItsState) {
    struct Caso {
        const char* nome;
        std::function<Bytes()> banco;
    };
    const Caso casos[] = {
        {"unreadable", [] { return Bytes(5000, 0xAB); }},
        {"music missing",
         [] {
             FaixaPdb f;
             f.id = 1;
             f.title = "Sumiu";
             f.filePath = "/Contents/Outro/Sumiu.mp3";
             f.analyzePath = "/PIONEER/USBANLZ/P000/00000001/ANLZ0000.DAT";
             f.fileSize = 123456;
             EntradaPdb b;
             b.tracks = {f};
             b.playlists = {{1, "Deles", 0, 0, false}};
             b.entries = {{1, 1, 1}};
             b.aparelho = "rekordbox";
             return montarPdb(b);
         }},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        const fs::path raiz = dir.path() / caso.nome;
        fs::create_directories(raiz / "PIONEER/rekordbox");
        const Bytes deles = caso.banco();
        std::ofstream(raiz / "PIONEER/rekordbox/export.pdb", std::ios::binary)
            .write(reinterpret_cast<const char*>(deles.data()), static_cast<std::streamsize>(deles.size()));
        auto e = fluxo();
        if (std::string(caso.nome) == "unreadable") {
            // It cannot be kept beside ours: nothing is written until the user says to replace it.
            const std::vector<std::string> antes = arquivosEm(raiz);
            ASSERT_TRUE(e->exportar(raiz));
            esperar(*e);
            EXPECT_EQ(e->estado, ExportacaoDoPendrive::Estado::falhou);
            EXPECT_TRUE(e->precisaSubstituir);
            EXPECT_TRUE(e->log.starts_with("O export.pdb que já está no pendrive não pode ser lido inteiro")) << e->log;
            EXPECT_EQ(arquivosEm(raiz), antes);
            e->substituir = true;
        }
        for (std::size_t vez = 0; vez < kCopiasDoZunda + 2; ++vez) {
            agora += std::chrono::seconds(10);
            biblioteca->faixas()[0]->bpm = 110 + static_cast<double>(vez);
            ASSERT_TRUE(biblioteca->guardar(*biblioteca->faixas()[0]));
            ASSERT_TRUE(e->exportar(raiz));
            esperar(*e);
            ASSERT_EQ(e->estado, ExportacaoDoPendrive::Estado::pronto) << e->log;
            if (vez == 0) {
                ASSERT_TRUE(e->copiaDeSeguranca);
                EXPECT_EQ(conteudoDe(*e->copiaDeSeguranca), deles);
                EXPECT_NE(e->log.find("Já havia um export.pdb: cópia de segurança guardada ao lado."),
                          std::string::npos)
                    << e->log;
            }
            EXPECT_EQ(e->log.find("cópia(s) de segurança"), std::string::npos) << e->log;
        }
        int dono = 0;
        for (const fs::path& c : copiasEm(raiz))
            dono += conteudoDe(c) == deles;
        EXPECT_EQ(dono, 1) << "the owner's file stays on the drive under a backup name";
        EXPECT_EQ(copiasEm(raiz).size(), 1u + kCopiasDoZunda) << "theirs, and the last few of ours";
    }
}

TEST_F(Exportacao, NotEnoughSpaceStopsBeforeAnythingIsWritten) {
    SistemaComFalhas pouco;
    pouco.volumeInjetado = platform::Volume{40 * 1024, 4096, "vfat"};
    auto e = fluxo(&pouco);
    ASSERT_TRUE(e->exportar(drive()));
    esperar(*e);
    EXPECT_EQ(e->estado, ExportacaoDoPendrive::Estado::falhou);
    // 3 music files of 5,018 to 5,025 bytes, 6 analysis files and the database,
    // each in whole 4 KB blocks, and the list of our files.
    EXPECT_TRUE(e->log.starts_with("O pendrive não tem espaço para esta exportação: ela precisa de ")) << e->log;
    EXPECT_TRUE(e->log.ends_with(" e há 40 KB livres. Nada foi gravado.")) << e->log;
    EXPECT_EQ(pouco.criados, 0);
    EXPECT_TRUE(arquivosEm(drive()).empty());
    EXPECT_EQ(tamanhoLegivel(1), "1 KB");
    EXPECT_EQ(tamanhoLegivel(4'900'000), "4,7 MB");
    EXPECT_EQ(tamanhoLegivel(1ull << 30), "1,0 GB");
}

TEST_F(Exportacao, ATrackWhoseStoredWaveformsAreDamagedIsLeftOutByName) {
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open((dir.path() / "zunda.db").c_str(), &db), SQLITE_OK);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "UPDATE ondas SET dados = x'5A4F0107' WHERE chave = ?", -1, &st, nullptr);
        sqlite3_bind_text(st, 1, biblioteca->faixas()[1]->chave.c_str(), -1, SQLITE_TRANSIENT);
        EXPECT_EQ(sqlite3_step(st), SQLITE_DONE);
        sqlite3_finalize(st);
        sqlite3_close(db);
    }
    auto e = fluxo();
    ASSERT_TRUE(e->exportar(drive()));
    esperar(*e);
    ASSERT_EQ(e->estado, ExportacaoDoPendrive::Estado::pronto) << e->log;
    ASSERT_EQ(e->deFora.size(), 1u);
    EXPECT_TRUE(e->deFora[0].starts_with("Beto - Dois.wav (as ondas guardadas no banco estão danificadas"));
    EXPECT_TRUE(e->log.starts_with("Ficaram de fora: Beto - Dois.wav")) << e->log;
    ASSERT_EQ(e->lido->faixas.size(), 2u);
    EXPECT_EQ(e->lido->faixas[1].title, "Tres");
    EXPECT_EQ(e->lido->faixas[1].id, 2u);
    EXPECT_EQ(e->lido->itens, (std::vector<ItemPdb>{{1, 1, 1}, {2, 2, 1}}));
    EXPECT_EQ(conferirPendrive(drive(), conteudoDe(drive() / "PIONEER/rekordbox/export.pdb")).consistentes, 2);
    // It was sent back to the analysis, which writes its waveforms anew.
    esperarFila(*biblioteca, ui);
    EXPECT_TRUE(biblioteca->ondasEsperando(*biblioteca->faixas()[1]));
}

// Another program's export on the drive is backed up and never removed, and
// its backup stays restorable across our exports.
TEST_F(Exportacao, AnotherProgramsExportStaysWholeBesideOurs) {
    for (const ArquivoDoPendrive& a : montarPendrive(faixasDeOutroPrograma(), {.aparelho = "rekordbox"})) {
        const fs::path p = drive() / a.caminho.substr(1);
        fs::create_directories(p.parent_path());
        if (a.tipo == ArquivoDoPendrive::Tipo::musica)
            fs::copy_file(a.origem, p);
        else
            std::ofstream(p, std::ios::binary)
                .write(reinterpret_cast<const char*>(conteudo(a).data()),
                       static_cast<std::streamsize>(conteudo(a).size()));
    }
    const std::vector<std::string> antes = arquivosEm(drive());
    auto e = fluxo();
    for (int vez = 0; vez < 3; ++vez) {
        agora += std::chrono::seconds(10);
        biblioteca->faixas()[vez]->bpm = 100 + vez;  // something changes each time
        ASSERT_TRUE(biblioteca->guardar(*biblioteca->faixas()[vez]));
        ASSERT_TRUE(e->exportar(drive()));
        esperar(*e);
        ASSERT_EQ(e->estado, ExportacaoDoPendrive::Estado::pronto) << e->log;
    }
    const std::vector<std::string> depois = arquivosEm(drive());
    for (const std::string& a : antes) {
        if (a != "PIONEER/rekordbox/export.pdb") {
            EXPECT_TRUE(std::binary_search(depois.begin(), depois.end(), a)) << a << " went";
        }
    }
    int delas = 0;
    for (const fs::path& c : copiasEm(drive())) {
        const ConsistenciaDoPendrive k = conferirPendrive(drive(), conteudoDe(c));
        EXPECT_EQ(k.consistentes, k.faixas) << c << ::testing::PrintToString(k.problemas);
        delas += k.lidas.size() == 2;
    }
    EXPECT_EQ(delas, 1) << "the other program's database is kept";
}

namespace {

// A row of u32 fields, then a DeviceSQL string when `nome` is given.
Bytes linhaCrua(std::initializer_list<std::uint32_t> campos, const char* nome = nullptr) {
    Bytes r;
    for (std::uint32_t c : campos)
        anexarU32LE(r, c);
    if (nome) anexarStrDS(r, nome);
    return r;
}

// The tree as "{name}:{parent name}:{titles in order}" lines.
std::set<std::string> arvoreLida(const notas::Tabelas& p) {
    std::map<std::uint32_t, std::string> titulos, nomes;
    for (const auto& f : p.faixas)
        titulos[f.id] = f.titulo;
    for (const auto& n : p.arvore)
        nomes[n.id] = n.nome;
    std::set<std::string> r;
    for (const auto& n : p.arvore) {
        std::vector<notas::Tabelas::Entrada> e;
        for (const auto& x : p.entradas)
            if (x.playlist == n.id) e.push_back(x);
        std::sort(e.begin(), e.end(), [](const auto& a, const auto& b) { return a.indice < b.indice; });
        std::string t = n.nome + (n.pasta ? "/" : "") + ":" + (n.pai ? nomes[n.pai] : "") + ":";
        for (const auto& x : e)
            t += titulos[x.faixa] + ",";
        r.insert(t);
    }
    return r;
}

}  // namespace

// A drive holding another program's export (tracks, a folder, an empty
// playlist, the players' history, artwork and a table we do not know): after
// our exports, read as the published notes describe the file, it lists their
// rows as they were and ours beside them, once each, with ids that do not
// collide; a track of ours keeps its id from one export to the next.
TEST_F(Exportacao, AnotherProgramsExportIsStillListedBesideOurTree) {
    LinhasBrutas linhas;
    for (const ArquivoDoPendrive& a : montarPendrive(faixasDeOutroPrograma(), {.aparelho = "rekordbox"})) {
        const fs::path p = drive() / a.caminho.substr(1);
        fs::create_directories(p.parent_path());
        if (a.tipo == ArquivoDoPendrive::Tipo::musica) {
            fs::copy_file(a.origem, p);
        } else if (a.tipo == ArquivoDoPendrive::Tipo::banco) {
            linhas = lerLinhasDoPdb(a.bytes).tabelas;
        } else {
            std::ofstream(p, std::ios::binary)
                .write(reinterpret_cast<const char*>(conteudo(a).data()),
                       static_cast<std::streamsize>(conteudo(a).size()));
        }
    }
    // Their database: their two tracks (ids 1 and 2, the first one orange), a
    // folder holding a playlist, an empty playlist, one session of history,
    // an artwork row and a row of table 9.
    linhas[0][0][0x58] = 3;
    linhas[7] = {linhaCrua({0, 0, 0, 5, 1}, "Deles"), linhaCrua({5, 0, 0, 7, 0}, "Samba e choro"),
                 linhaCrua({0, 0, 1, 9, 0}, "Vazia")};
    linhas[8] = {linhaCrua({1, 2, 7}), linhaCrua({2, 1, 7})};
    linhas[9] = {linhaCrua({0x11223344, 0x55667788})};
    linhas[11] = {linhaCrua({3}, "2026-12-18")};
    linhas[12] = {linhaCrua({6, 3, 1}), linhaCrua({1, 3, 2})};  // track 6 has left the drive since
    linhas[13] = {linhaCrua({1}, "/PIONEER/Artwork/00001/a1.jpg")};
    const Bytes banco = montarPdb({.aparelho = "rekordbox", .mantidas = linhas, .faixasMantidas = 2});
    std::ofstream(drive() / "PIONEER/rekordbox/export.pdb", std::ios::binary)
        .write(reinterpret_cast<const char*>(banco.data()), static_cast<std::streamsize>(banco.size()));
    const notas::Tabelas antes = notas::lerTabelas(banco);
    const std::set<std::string> arvoreDeles = arvoreLida(antes);
    std::map<std::string, std::vector<std::uint8_t>> arquivosDeles;
    for (const std::string& a : arquivosEm(drive()))
        arquivosDeles[a] = conteudoDe(drive() / a);

    const auto& f = biblioteca->faixas();
    auto e = fluxo();
    e->selecionarPlaylists({{"Festa",
                             true,
                             {{"Abertura", false, {}, {f[0]->chave, f[1]->chave}},
                              {"Pico", false, {}, {f[2]->chave, f[0]->chave}},
                              {"Vazia", false, {}, {"não está na coleção"}}},
                             {}},
                            {"Solta", false, {}, {f[1]->chave}}});
    EXPECT_EQ(e->resumo(), "3 músicas de 4 playlists vão para o pendrive.");
    std::map<std::string, std::uint32_t> idsDaPrimeira;
    for (int vez = 0; vez < 2; ++vez) {
        SCOPED_TRACE(vez == 0 ? "first export" : "second export");
        agora += std::chrono::seconds(10);
        if (vez == 1) {
            biblioteca->faixas()[0]->bpm = 99;  // its analysis files change, its music path does not
            ASSERT_TRUE(biblioteca->guardar(*biblioteca->faixas()[0]));
        }
        ASSERT_TRUE(e->exportar(drive()));
        esperar(*e);
        ASSERT_EQ(e->estado, ExportacaoDoPendrive::Estado::pronto) << e->log;
        EXPECT_NE(e->log.find("Sem nenhuma música que fosse, ficaram fora do pendrive as playlists Festa/Vazia."),
                  std::string::npos)
            << e->log;
        EXPECT_NE(e->log.find("Lido de volta: 3 faixas, 3 playlists em 1 pasta. O export que já estava no pendrive "
                              "continua lá: 2 faixas e 3 playlists e pastas."),
                  std::string::npos)
            << e->log;

        const Bytes agoraNoPendrive = conteudoDe(drive() / "PIONEER/rekordbox/export.pdb");
        const notas::Tabelas p = notas::lerTabelas(agoraNoPendrive);
        ASSERT_EQ(p.faixas.size(), 5u);
        std::set<std::uint32_t> ids;
        for (const auto& x : p.faixas)
            EXPECT_TRUE(ids.insert(x.id).second) << "id " << x.id << " twice";
        for (std::size_t i = 0; i < 2; ++i) {
            EXPECT_EQ(p.faixas[i].id, antes.faixas[i].id);
            EXPECT_EQ(p.faixas[i].titulo, antes.faixas[i].titulo);
            EXPECT_EQ(p.faixas[i].caminho, antes.faixas[i].caminho);
            EXPECT_EQ(p.faixas[i].analise, antes.faixas[i].analise);
        }
        EXPECT_EQ(p.faixas[0].cor, 3);
        for (std::size_t i = 2; i < 5; ++i) {
            EXPECT_GT(p.faixas[i].id, 6u) << "above every id the old file used, its history's included";
            if (vez == 0) idsDaPrimeira[p.faixas[i].titulo] = p.faixas[i].id;
            EXPECT_EQ(p.faixas[i].id, idsDaPrimeira[p.faixas[i].titulo]) << p.faixas[i].titulo;
        }
        std::set<std::string> esperada = arvoreDeles;
        const std::string um = f[0]->titulo, dois = f[1]->titulo, tres = f[2]->titulo;
        esperada.insert({"Festa/::", "Abertura:Festa:" + um + "," + dois + ",", "Pico:Festa:" + tres + "," + um + ",",
                         "Solta::" + dois + ","});
        EXPECT_EQ(arvoreLida(p), esperada);
        std::set<std::uint32_t> idsDaArvore;
        for (const auto& n : p.arvore)
            EXPECT_TRUE(idsDaArvore.insert(n.id).second) << "playlist id " << n.id << " twice";
        for (const auto& n : p.arvore) {
            if (n.nome == "Festa") {
                EXPECT_GE(n.ordem, 2u) << "ours after theirs at the top";
            }
        }
        EXPECT_EQ(p.historicos.size(), 1u);
        EXPECT_EQ(p.historicos.at(0).nome, "2026-12-18");
        EXPECT_EQ(p.itensDoHistorico, antes.itensDoHistorico);
        for (std::uint32_t tabela : {9u, 13u}) {
            ASSERT_EQ(p.linhas.at(tabela).size(), 1u);
            const auto& l = linhas[tabela][0];
            EXPECT_TRUE(std::equal(l.begin(), l.end(), p.linhas.at(tabela)[0].begin())) << "table " << tabela;
        }
        for (const auto& [a, bytes] : arquivosDeles) {
            if (a != "PIONEER/rekordbox/export.pdb") {
                EXPECT_EQ(conteudoDe(drive() / a), bytes) << a;
            }
        }
        const ConsistenciaDoPendrive k = conferirPendrive(drive(), agoraNoPendrive);
        EXPECT_EQ(k.consistentes, 5) << ::testing::PrintToString(k.problemas);
        // Our artist-less track shares their "Sem artista": the artist menu lists it once.
        const ResumoPdb r = lerPdb(agoraNoPendrive);
        EXPECT_EQ(std::count_if(r.artistas.begin(), r.artistas.end(),
                                [](const auto& a) { return a.second == "Sem artista"; }),
                  1);
        for (const FaixaLida& x : r.faixas) {
            EXPECT_TRUE(r.artistas.count(x.artistId)) << x.title << " names artist " << x.artistId;
            if (x.title == f[2]->titulo) {
                EXPECT_EQ(x.artistId, r.faixas[0].artistId);
            }
        }
    }
    // Their database, as it was, is still beside it.
    int comoEra = 0;
    for (const fs::path& c : copiasEm(drive()))
        comoEra += conteudoDe(c) == banco;
    EXPECT_EQ(comoEra, 1);
}

// The players add a session's history to the drive's database; the next
// export keeps it, still naming the same songs, and it comes back as the
// collection's tracks in play order.
TEST_F(Exportacao, ThePlayersHistorySurvivesTheNextExportAndComesBack) {
    auto e = fluxo();
    ASSERT_TRUE(e->exportar(drive()));
    esperar(*e);
    ASSERT_EQ(e->estado, ExportacaoDoPendrive::Estado::pronto) << e->log;
    const fs::path pdb = drive() / "PIONEER/rekordbox/export.pdb";
    std::map<std::uint32_t, std::string> titulos;
    for (const FaixaLida& f : e->lido->faixas)
        titulos[f.id] = f.title;
    // What a player writes after the gig: tracks 3 then 1 in one session.
    LinhasBrutas linhas = lerLinhasDoPdb(conteudoDe(pdb)).tabelas;
    linhas[11] = {linhaCrua({1}, "2026-12-18")};
    linhas[12] = {linhaCrua({3, 1, 1}), linhaCrua({1, 1, 2})};
    const auto faixas = static_cast<std::uint32_t>(linhas[0].size());
    const Bytes comHistorico = montarPdb({.mantidas = linhas, .faixasMantidas = faixas});
    std::ofstream(pdb, std::ios::binary)
        .write(reinterpret_cast<const char*>(comHistorico.data()), static_cast<std::streamsize>(comHistorico.size()));

    importar({"Dora - Cinco.mp3"});
    agora += std::chrono::seconds(10);
    ASSERT_TRUE(e->exportar(drive()));
    esperar(*e);
    ASSERT_EQ(e->estado, ExportacaoDoPendrive::Estado::pronto) << e->log;
    const notas::Tabelas p = notas::lerTabelas(conteudoDe(pdb));
    EXPECT_EQ(p.faixas.size(), 4u) << "our rows once, the history kept beside them";
    ASSERT_EQ(p.itensDoHistorico.size(), 2u);
    std::map<std::uint32_t, std::string> agoraSao;
    for (const auto& f : p.faixas)
        agoraSao[f.id] = f.titulo;
    EXPECT_EQ(agoraSao[p.itensDoHistorico[0].faixa], titulos[3]);
    EXPECT_EQ(agoraSao[p.itensDoHistorico[1].faixa], titulos[1]);

    const std::vector<HistoricoDoPendrive> h = historicosDoPendrive(lerPdb(conteudoDe(pdb)));
    ASSERT_EQ(h.size(), 1u);
    EXPECT_EQ(h[0].nome, "Histórico 2026-12-18");
    int semPar = -1;
    std::vector<std::string> esperadas;
    for (const std::string& t : {titulos[3], titulos[1]}) {
        for (const auto& f : biblioteca->faixas())
            if (f->titulo == t) esperadas.push_back(f->chave);
    }
    EXPECT_EQ(chavesDoHistorico(h[0], *biblioteca, semPar), esperadas);
    EXPECT_EQ(semPar, 0);
}

// A DJ's library brought in from the collection XML (nested folders, a grid,
// named coloured cues) goes to the stick as the file has it: the tree and its
// entries in order, the hot and memory cues and the grid in the analysis
// files, read by the notes' readers.
TEST_F(Exportacao, ALibraryFromTheCollectionXmlReachesTheStickAsTheFileHasIt) {
    namespace lib = zunda::library;
    lib::ColecaoXml x;
    const auto& f = biblioteca->faixas();
    for (std::size_t i = 0; i < 3; ++i) {
        lib::FaixaXml t;
        t.id = std::to_string(10 + i);
        t.caminho = f[i]->caminho;
        t.local = lib::localizacaoDoCaminho(t.caminho);
        t.nome = "Do XML " + std::to_string(i);
        t.tempos = {{0.25, 123.0 + static_cast<double>(i), "4/4", 1}};
        t.marcas = {{"Drop", 0, 30.0, std::nullopt, 0, 0xFF0000}, {"Entrada", 0, 1.0, std::nullopt, -1, 0x25FDE9}};
        x.faixas.push_back(t);
    }
    x.raiz = {true,
              "ROOT",
              {{true, "Clube", {{false, "Abertura", {}, {"12", "10"}}, {false, "Pico", {}, {"11"}}}, {}},
               {false, "Solta", {}, {"10"}}},
              {}};
    lib::importarColecaoXml(*biblioteca, x);
    esperarFila(*biblioteca, ui);

    auto e = fluxo();
    e->selecionarPlaylists(playlistsDaColecao(biblioteca->listas()));
    ASSERT_TRUE(e->exportar(drive()));
    esperar(*e);
    ASSERT_EQ(e->estado, ExportacaoDoPendrive::Estado::pronto) << e->log;
    const Bytes pdb = conteudoDe(drive() / "PIONEER/rekordbox/export.pdb");
    EXPECT_EQ(arvoreLida(notas::lerTabelas(pdb)),
              (std::set<std::string>{"Clube/::", "Abertura:Clube:Do XML 2,Do XML 0,", "Pico:Clube:Do XML 1,",
                                     "Solta::Do XML 0,"}));
    const auto faixas = notas::faixasDoPdb(pdb);
    ASSERT_EQ(faixas.size(), 3u);
    for (const auto& t : faixas) {
        SCOPED_TRACE(t.titulo);
        const double bpm = 123.0 + (t.titulo.back() - '0');
        EXPECT_DOUBLE_EQ(t.bpm, bpm);
        const std::string base = t.analise.substr(1, t.analise.size() - 4);
        EXPECT_DOUBLE_EQ(notas::identidade(conteudoDe(drive() / (base + "DAT"))).bpm.value_or(0), bpm);
        const auto cues = notas::cuesEstendidos(conteudoDe(drive() / (base + "EXT")));
        ASSERT_EQ(cues.size(), 2u);
        EXPECT_EQ(cues[0].lista, 1u);
        EXPECT_EQ(cues[0].hot, 1u);
        EXPECT_EQ(cues[0].ms, 30000u);
        EXPECT_EQ(cues[0].nome, u"Drop");
        EXPECT_EQ(cues[0].corDoHotCue, (std::array<std::uint8_t, 4>{2, 0xFF, 0, 0}));  // red
        EXPECT_EQ(cues[1].lista, 0u);
        EXPECT_EQ(cues[1].ms, 1000u);
        EXPECT_EQ(cues[1].nome, u"Entrada");
        EXPECT_EQ(cues[1].corDaMemoria, 6);  // aqua, the colour table's row
        EXPECT_EQ(cues[1].corDoHotCue, (std::array<std::uint8_t, 4>{}));
    }
}

// A stopped export leaves files no database names and, maybe, a temporary
// file; the next export that lands removes them.
TEST_F(Exportacao, WhatAStoppedExportLeftGoesWhenTheNextOneLands) {
    {
        // Creates: our list (1), Ana's DAT, EXT and music (2-4), Beto's (5-7)…
        SistemaComFalhas falhas;
        falhas.falharAoCriar = 7;
        auto e = fluxo(&falhas);
        ASSERT_TRUE(e->exportar(drive()));
        esperar(*e);
        ASSERT_EQ(e->estado, ExportacaoDoPendrive::Estado::falhou);
    }
    ASSERT_TRUE(fs::exists(drive() / "Contents/Ana/Ana - Um.mp3"));
    arquivoFalso(drive() / "Contents/Beto", ".zunda-tmp-Beto - Dois.wav", "metade");
    auto e = fluxo();
    e->selecionarPlaylist("Só a Tres", {biblioteca->faixas()[2]->chave});
    ASSERT_TRUE(e->exportar(drive()));
    esperar(*e);
    ASSERT_EQ(e->estado, ExportacaoDoPendrive::Estado::pronto) << e->log;
    std::vector<std::string> esperados = {"Contents/Sem artista/Tres.flac", "PIONEER/.zunda-arquivos",
                                          "PIONEER/rekordbox/export.pdb"};
    const std::string dat = e->lido->faixas.at(0).analyzePath.substr(1);
    esperados.push_back(dat);
    esperados.push_back(dat.substr(0, dat.size() - 3) + "EXT");
    std::sort(esperados.begin(), esperados.end());
    EXPECT_EQ(arquivosEm(drive()), esperados);
    EXPECT_FALSE(fs::exists(drive() / "Contents/Ana")) << "emptied folders go too";
    EXPECT_NE(e->log.find("Apaguei 6 arquivo(s) que nada mais usava."), std::string::npos) << e->log;
}

// A real file system filling up in the middle of an export, over and over: a
// tmpfs of a size picked at random each round (the space check is told there is
// room, so the writes themselves run out). After every round the database on
// the drive and every backup beside it describe files that are there and right.
TEST_F(Exportacao, OutOfSpaceOnASmallFileSystemLeavesEveryDatabaseConsistent) {
    const fs::path usb = dir.path() / "usb-pequeno";
    fs::create_directories(usb);
    if (::mount("zunda", usb.c_str(), "tmpfs", 0, "size=4m") != 0) GTEST_SKIP() << "no tmpfs here (not root?)";
    struct Desmontar {
        const fs::path& p;
        ~Desmontar() { ::umount2(p.c_str(), MNT_DETACH); }
    } desmontar{usb};
    std::vector<std::string> nomes;
    for (int i = 0; i < 9; ++i)
        nomes.push_back("Artista " + std::to_string(i % 3) + " - Faixa " + std::to_string(i) + ".wav");
    importar(nomes);
    std::map<std::string, std::vector<std::uint8_t>> fontes;
    std::vector<std::string> chaves;
    for (const auto& f : biblioteca->faixas()) {
        fontes[f->titulo] = conteudoDe(f->caminho);
        chaves.push_back(f->chave);
    }

    SistemaComFalhas comEspaco;
    comEspaco.volumeInjetado = platform::Volume{1ull << 30, 4096, "vfat"};
    auto e = fluxo(&comEspaco);
    const unsigned semente = std::random_device{}();
    SCOPED_TRACE("semente " + std::to_string(semente));
    std::mt19937 rng(semente);
    int semEspaco = 0, prontas = 0, consistentes = 0;
    const int rodadas = 40;
    for (int rodada = 0; rodada < rodadas; ++rodada) {
        std::shuffle(chaves.begin(), chaves.end(), rng);
        const std::size_t n = 1 + rng() % chaves.size();
        e->selecionarPlaylist("Rodada " + std::to_string(rodada), {chaves.begin(), chaves.begin() + n});
        biblioteca->faixas()[rng() % 12]->bpm = 100 + rng() % 40;  // new grids move analysis folders
        struct statvfs v;
        ::statvfs(usb.c_str(), &v);
        const std::uint64_t usado = (v.f_blocks - v.f_bfree) * v.f_frsize;
        const std::string opcoes = "size=" + std::to_string(usado + 4096 * (rng() % 120));
        ASSERT_EQ(::mount("zunda", usb.c_str(), "tmpfs", MS_REMOUNT, opcoes.c_str()), 0) << opcoes;
        agora += std::chrono::seconds(10);
        ASSERT_TRUE(e->exportar(usb));
        esperar(*e);
        if (e->estado == ExportacaoDoPendrive::Estado::pronto) {
            ++prontas;
        } else {
            semEspaco += e->log.find(platform::descricaoDoErro(ENOSPC)) != std::string::npos;
        }
        ::mount("zunda", usb.c_str(), "tmpfs", MS_REMOUNT, "size=64m");  // room to look around

        bool inteira = true;
        std::vector<fs::path> bancos = {usb / "PIONEER/rekordbox/export.pdb"};
        if (fs::exists(usb / "PIONEER/rekordbox")) {
            for (const fs::path& c : copiasEm(usb))
                bancos.push_back(c);
        }
        for (const fs::path& b : bancos) {
            if (!fs::exists(b)) continue;
            const ConsistenciaDoPendrive k = conferirPendrive(usb, conteudoDe(b), fontes);
            inteira = inteira && k.consistentes == k.faixas;
            EXPECT_EQ(k.consistentes, k.faixas) << "rodada " << rodada << " " << b << " " << e->log << "\n"
                                                << ::testing::PrintToString(k.problemas);
        }
        consistentes += inteira;
        if (HasFailure()) return;
    }
    std::printf("[ pendrive cheio ] %d de %d rodadas consistentes (%d sem espaço no meio, %d prontas)\n", consistentes,
                rodadas, semEspaco, prontas);
    EXPECT_EQ(consistentes, rodadas);
    EXPECT_GT(semEspaco, 5);
    EXPECT_GT(prontas, 2);
}

// Before anything is written, the drive's file system against the chosen
// players (an injected statfs answer): a drive they cannot mount stops the
// export naming its file system, unless the user insists.
TEST_F(Exportacao, ADriveThePlayersCannotMountStopsBeforeWriting) {
    struct Caso {
        const char* tipo;
        Aparelhos aparelhos;
        bool mesmoAssim;
        bool grava;
        const char* nomeado;
    };
    const Caso casos[] = {
        {"exfat", Aparelhos::nxs2, false, false, "exFAT"},
        {"ntfs", Aparelhos::cdj3000, false, false, "NTFS"},
        {"exfat", Aparelhos::cdj3000, false, true, ""},
        {"ntfs", Aparelhos::nxs2, true, true, "NTFS"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.tipo) + " para " + std::string(nomeDosAparelhos(c.aparelhos)));
        fs::remove_all(drive());
        SistemaComFalhas sistema;
        sistema.tipoInjetado = c.tipo;
        auto e = fluxo(&sistema);
        e->aparelhos = c.aparelhos;
        e->mesmoAssim = c.mesmoAssim;
        ASSERT_TRUE(e->exportar(drive()));
        esperar(*e);
        EXPECT_NE(e->log.find(c.nomeado), std::string::npos) << e->log;
        if (c.grava) {
            EXPECT_EQ(e->estado, ExportacaoDoPendrive::Estado::pronto) << e->log;
            if (c.mesmoAssim) {
                EXPECT_NE(e->log.find("Gravado mesmo assim."), std::string::npos) << e->log;
            }
        } else {
            EXPECT_EQ(e->estado, ExportacaoDoPendrive::Estado::falhou);
            EXPECT_TRUE(e->log.ends_with(" Nada foi gravado.")) << e->log;
            EXPECT_EQ(sistema.criados, 0);
            EXPECT_TRUE(arquivosEm(drive()).empty());
        }
    }
}

// A FLAC for players from before the NXS2 is listed and left out; written when
// the user insists, with its real file type, and said so.
TEST_F(Exportacao, TracksThePlayersCannotPlayAreLeftOutUnlessTheUserInsists) {
    auto e = fluxo();
    e->aparelhos = Aparelhos::antigos;
    ASSERT_TRUE(e->exportar(drive()));
    esperar(*e);
    ASSERT_EQ(e->estado, ExportacaoDoPendrive::Estado::pronto) << e->log;
    EXPECT_EQ(e->deFora, std::vector<std::string>{"Tres.flac (FLAC não toca no CDJ-2000NXS e anteriores)"});
    EXPECT_TRUE(e->log.starts_with("Ficaram de fora: Tres.flac (FLAC não toca no CDJ-2000NXS e anteriores)."))
        << e->log;
    ASSERT_EQ(e->lido->faixas.size(), 2u);
    EXPECT_FALSE(fs::exists(drive() / "Contents/Sem artista/Tres.flac"));

    e->mesmoAssim = true;
    ASSERT_TRUE(e->exportar(drive()));
    esperar(*e);
    ASSERT_EQ(e->estado, ExportacaoDoPendrive::Estado::pronto) << e->log;
    EXPECT_TRUE(e->deFora.empty());
    EXPECT_EQ(e->gravadasMesmoAssim, std::vector<std::string>{"Tres.flac (FLAC não toca no CDJ-2000NXS e anteriores)"});
    EXPECT_NE(e->log.find("Gravadas mesmo assim, mas não tocam no CDJ-2000NXS e anteriores: Tres.flac"),
              std::string::npos)
        << e->log;
    ASSERT_EQ(e->lido->faixas.size(), 3u);
    EXPECT_EQ(e->lido->faixas[2].fileType, 5);
    EXPECT_EQ(e->lido->faixas[0].fileType, 1) << "the MP3";
    EXPECT_EQ(e->lido->faixas[1].fileType, 0x0B) << "the WAV";

    // The choice of players is remembered for the next time.
    platform::MemoryKeyValueStore preferencias;
    ExportacaoDoPendrive::Opcoes o;
    o.fs = &fat;
    o.preferencias = &preferencias;
    {
        ExportacaoDoPendrive primeira(ui, *biblioteca, o);
        EXPECT_EQ(primeira.aparelhos, Aparelhos::nxs2) << "the default";
        primeira.escolherAparelhos(Aparelhos::cdj3000);
    }
    EXPECT_EQ(ExportacaoDoPendrive(ui, *biblioteca, o).aparelhos, Aparelhos::cdj3000);
}

namespace {

// A second of silence as a 32-bit float WAV: a file no CDJ plays.
void wavDePontoFlutuante(const fs::path& p) {
    const std::uint32_t amostras = 44100, dados = 4 * amostras;
    Bytes b;
    auto texto = [&](const char* t) { b.insert(b.end(), t, t + 4); };
    auto u32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    auto u16 = [&](std::uint16_t v) {
        b.push_back(static_cast<std::uint8_t>(v));
        b.push_back(static_cast<std::uint8_t>(v >> 8));
    };
    texto("RIFF");
    u32(36 + dados);
    texto("WAVE");
    texto("fmt ");
    u32(16);
    u16(3);  // IEEE float
    u16(1);
    u32(44100);
    u32(4 * 44100);
    u16(4);
    u16(32);
    texto("data");
    u32(dados);
    b.resize(b.size() + dados, 0);
    std::ofstream(p, std::ios::binary)
        .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

}  // namespace

// A track whose record does not know its format yet is examined on a worker,
// so the summary names it as left out before anything is written, and the
// export then leaves out exactly what the summary said.
TEST_F(Exportacao, TheSummaryNamesWhatStaysOffBeforeWriting) {
    const fs::path flutuante = dir.path() / "musica" / "Dani - Cinco.wav";
    wavDePontoFlutuante(flutuante);
    biblioteca->adicionar({flutuante});
    esperarFila(*biblioteca, ui);
    ASSERT_EQ(biblioteca->faixas().size(), 4u);
    for (const auto& f : biblioteca->faixas()) {
        f->formato = {};  // imported before the records kept it
        ASSERT_TRUE(biblioteca->guardar(*f));
    }

    ExportacaoDoPendrive::Opcoes o;
    o.fs = &fat;
    o.agora = [this] { return agora; };
    o.decodificador = std::make_shared<platform::DecodificadorFFmpeg>(44100);
    ExportacaoDoPendrive e(ui, *biblioteca, o);
    EXPECT_EQ(e.resumo(), "4 de 4 músicas analisadas vão para o pendrive.") << "nothing known yet";
    ASSERT_TRUE(e.conferirFaixas());
    EXPECT_FALSE(e.conferirFaixas()) << "one examination at a time";
    conferir(e);
    // The other three are not audio the decoder reads: the export would leave
    // them out as well, and the summary says so.
    EXPECT_EQ(e.resumo(),
              "0 de 4 músicas analisadas vão para o pendrive. Ficam de fora: Ana - Um.mp3 (formato não reconhecido), "
              "Beto - Dois.wav (formato não reconhecido), Tres.flac (formato não reconhecido), Dani - Cinco.wav (wav "
              "de ponto flutuante não toca em nenhum CDJ).");
    EXPECT_TRUE(e.previsao().vao.empty());
    // Looked at again: what could not be told stays so, and nothing else changes.
    ASSERT_TRUE(e.conferirFaixas());
    conferir(e);
    EXPECT_EQ(e.previsao().deFora.size(), 4u) << ::testing::PrintToString(e.previsao().deFora);

    // The export leaves out exactly what the summary named.
    const std::vector<std::string> ditas = e.previsao().deFora;
    ASSERT_TRUE(e.exportar(drive()));
    esperar(e);
    EXPECT_EQ(e.deFora, ditas) << e.log;
    EXPECT_FALSE(fs::exists(drive() / "PIONEER/rekordbox/export.pdb"));
}

// A source file changed after its analysis (cut short, re-encoded) would go
// with the old length and grid: it stays out, named before anything is
// written, and is analysed again.
TEST_F(Exportacao, ASourceChangedSinceItsAnalysisIsLeftOutAndAnalysedAgain) {
    const std::string beto = biblioteca->faixas()[1]->caminho;
    const std::string chaveAntiga = biblioteca->faixas()[1]->chave;
    fs::resize_file(beto, 100);
    auto e = fluxo();
    EXPECT_EQ(e->resumo(), "3 de 3 músicas analisadas vão para o pendrive.") << "not looked at yet";
    ASSERT_TRUE(e->conferirFaixas());
    conferir(*e);
    EXPECT_EQ(e->resumo(),
              "2 de 3 músicas analisadas vão para o pendrive. Ficam de fora: Beto - Dois.wav (o arquivo mudou depois "
              "da análise; vai ser analisada de novo).");
    ASSERT_TRUE(e->exportar(drive()));
    esperar(*e);
    ASSERT_EQ(e->estado, ExportacaoDoPendrive::Estado::pronto) << e->log;
    ASSERT_EQ(e->lido->faixas.size(), 2u);
    EXPECT_EQ(e->deFora, std::vector<std::string>{
                             "Beto - Dois.wav (o arquivo mudou depois da análise; vai ser analisada de novo)"});
    EXPECT_NE(e->log.find("Ficaram de fora: Beto - Dois.wav"), std::string::npos) << e->log;
    for (const FaixaLida& f : e->lido->faixas)
        EXPECT_NE(f.title, "Dois");
    // The record takes the file as it is now and is analysed again; the next export takes it.
    esperarFila(*biblioteca, ui);
    EXPECT_NE(biblioteca->faixas()[1]->chave, chaveAntiga);
    EXPECT_EQ(biblioteca->faixas()[1]->tamanho, 100);
    ASSERT_TRUE(e->exportar(drive()));
    esperar(*e);
    ASSERT_EQ(e->estado, ExportacaoDoPendrive::Estado::pronto) << e->log;
    EXPECT_EQ(e->lido->faixas.size(), 3u);
    EXPECT_TRUE(e->deFora.empty()) << ::testing::PrintToString(e->deFora);
}

// A music file on the drive damaged where the sampled fingerprint does not
// look, with a new time: read whole against the source, it is replaced rather
// than kept. While it stays as the export left it, it is not read whole again.
TEST_F(Exportacao, ADamagedMusicFileOnTheDriveIsNotKept) {
    std::string grande(3 << 20, 'g');
    for (std::size_t i = 0; i < grande.size(); ++i)
        grande[i] = static_cast<char>((i * 2654435761u) >> 11);
    const fs::path origem = arquivoFalso(dir.path() / "musica", "Gil - Grande.mp3", grande);
    biblioteca->adicionar({origem});
    esperarFila(*biblioteca, ui);
    auto e = fluxo();
    ASSERT_TRUE(e->exportar(drive()));
    esperar(*e);
    ASSERT_EQ(e->estado, ExportacaoDoPendrive::Estado::pronto) << e->log;
    const fs::path noPendrive = drive() / "Contents/Gil/Gil - Grande.mp3";
    ASSERT_EQ(conteudoDe(noPendrive), Bytes(grande.begin(), grande.end()));
    const Bytes manifesto = conteudoDe(drive() / "PIONEER/.zunda-arquivos");
    EXPECT_NE(std::string(manifesto.begin(), manifesto.end()).find("~ " + std::to_string(grande.size()) + " "),
              std::string::npos)
        << "what was written is remembered by its size and time";

    // Nothing changed: kept, without reading it whole.
    ASSERT_TRUE(e->exportar(drive()));
    esperar(*e);
    EXPECT_EQ(e->musicasMantidas, 4);

    // A byte the fingerprint does not sample, changed in place.
    platform::SistemaDeArquivosPosix posix;
    const std::uint64_t antes = impressaoDoArquivo(*posix.abrir(noPendrive), grande.size());
    std::size_t onde = 40'000;
    Bytes danificado(grande.begin(), grande.end());
    for (;; onde += 997) {
        ASSERT_LT(onde, grande.size() - 40'000) << "no unsampled byte found";
        danificado[onde] ^= 0x5A;
        std::fstream(noPendrive, std::ios::binary | std::ios::in | std::ios::out)
            .seekp(static_cast<std::streamoff>(onde))
            .put(static_cast<char>(danificado[onde]));
        if (impressaoDoArquivo(*posix.abrir(noPendrive), grande.size()) == antes) break;
        danificado[onde] ^= 0x5A;
        std::fstream(noPendrive, std::ios::binary | std::ios::in | std::ios::out)
            .seekp(static_cast<std::streamoff>(onde))
            .put(static_cast<char>(danificado[onde]));
    }
    ASSERT_EQ(conteudoDe(noPendrive), danificado);
    ASSERT_TRUE(e->exportar(drive()));
    esperar(*e);
    ASSERT_EQ(e->estado, ExportacaoDoPendrive::Estado::pronto) << e->log;
    EXPECT_EQ(e->musicasCopiadas, 1);
    std::map<std::string, std::vector<std::uint8_t>> fontes;
    for (const auto& f : biblioteca->faixas())
        fontes[f->titulo] = conteudoDe(f->caminho);
    const ConsistenciaDoPendrive k =
        conferirPendrive(drive(), conteudoDe(drive() / "PIONEER/rekordbox/export.pdb"), fontes);
    EXPECT_EQ(k.consistentes, 4) << ::testing::PrintToString(k.problemas);
}

// A power loss (a stick yanked, a laptop dying) at every change an export
// makes, over a drive holding an earlier export: once the device has dropped
// all that was never flushed, every database on it describes files that are
// there and right, and the next export over what is left lands whole.
TEST_F(Exportacao, APowerLossAtAnyPointOfAnExportLeavesEveryDatabaseConsistent) {
    {
        auto e = fluxo();
        ASSERT_TRUE(e->exportar(drive()));
        esperar(*e);
        ASSERT_EQ(e->estado, ExportacaoDoPendrive::Estado::pronto) << e->log;
    }
    const fs::path comoEstava = dir.path() / "pendrive-antes";
    fs::copy(drive(), comoEstava, fs::copy_options::recursive);
    importar({"Caio - Quatro.mp3"});
    biblioteca->faixas()[0]->bpm += 2;  // a new grid: the track's analysis files change
    std::map<std::string, std::vector<std::uint8_t>> fontes;
    for (const auto& f : biblioteca->faixas())
        fontes[f->titulo] = conteudoDe(f->caminho);

    auto conferirTodos = [&](const std::string& quando) {
        std::vector<fs::path> bancos = {drive() / "PIONEER/rekordbox/export.pdb"};
        for (const fs::path& c : copiasEm(drive()))
            bancos.push_back(c);
        ASSERT_TRUE(fs::exists(bancos[0])) << quando << ": the drive lost its database";
        for (const fs::path& b : bancos) {
            const ConsistenciaDoPendrive k = conferirPendrive(drive(), conteudoDe(b), fontes);
            EXPECT_EQ(k.consistentes, k.faixas) << quando << ": " << b << "\n" << ::testing::PrintToString(k.problemas);
        }
    };
    bool chegouAoFim = false;
    int corte = 1;
    for (; !chegouAoFim && corte < 1000; ++corte) {
        SCOPED_TRACE("power lost at change " + std::to_string(corte));
        fs::remove_all(drive());
        fs::copy(comoEstava, drive(), fs::copy_options::recursive);
        SistemaComFalhas falhas;
        falhas.tipoInjetado = "vfat";
        falhas.cortarEnergiaEm = corte;
        {
            auto e = fluxo(&falhas);
            ASSERT_TRUE(e->exportar(drive()));
            esperar(*e);
            chegouAoFim = !falhas.semEnergia();
            if (chegouAoFim) {
                EXPECT_EQ(e->estado, ExportacaoDoPendrive::Estado::pronto) << e->log;
            }
        }
        falhas.perderONaoSincronizado();
        conferirTodos("after the loss");

        auto e = fluxo();
        ASSERT_TRUE(e->exportar(drive()));
        esperar(*e);
        ASSERT_EQ(e->estado, ExportacaoDoPendrive::Estado::pronto) << e->log;
        EXPECT_EQ(e->lido->faixas.size(), 4u);
        conferirTodos("after the next export");
        if (HasFailure()) return;
    }
    EXPECT_TRUE(chegouAoFim) << "the export never ended without a cut";
    std::printf("[ sem energia ] corte em cada uma das %d mudanças da exportação: pendrive consistente\n", corte - 2);
}
