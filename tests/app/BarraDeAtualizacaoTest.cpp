// The update offer in the window, wired as the program wires it
// (ServicosDeAtualizacao: libcurl, OpenSSL, libarchive, the settings record),
// against a server on loopback with a key pair made here.
#include "app/BarraDeAtualizacao.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <fstream>

#include "AtualizacaoDeTeste.h"
#include "ServidorHttpDeTeste.h"
#include "TempDir.h"
#include "app/JanelaPrincipal.h"
#include "app/QtDispatcher.h"
#include "app/ServicosDeAtualizacao.h"
#include "atualizacao/Instalacao.h"
#include "atualizacao/Manifesto.h"
#include "platform/VersaoDoPrograma.h"

namespace za = zunda::atualizacao;
namespace zp = zunda::platform;
namespace zt = zunda::testing;
namespace fs = std::filesystem;
using zunda::app::BarraDeAtualizacao;

namespace {

const std::string kNova = "99.0.0";

struct Programa {
    // A program of this version installed self-updatably, a server offering kNova.
    explicit Programa(bool pacoteAlterado = false) {
        zt::instalarLayout(raiz, zp::versao());
        std::string pacote = zt::pacoteDeTeste(kNova, za::plataformaDestePrograma());
        const std::string assinatura = chaves.assinar(pacote);
        if (pacoteAlterado) pacote[pacote.size() / 2] ^= 0x10;
        servidor.servir("/pacote.tar.gz", {200, pacote});
        servidor.servir(za::kCaminhoDoManifesto,
                        {200, R"({"version": ")" + kNova + R"(", "platforms": {")" + za::plataformaDestePrograma() +
                                  R"(": {"url": ")" + servidor.base() + R"(/pacote.tar.gz", "signature": ")" +
                                  assinatura + R"("}}})"});
        (void)config.set(za::kChave,
                         R"({"servidor": ")" + servidor.base() + R"(", "chave": ")" + chaves.publica() + R"("})");
    }

    zunda::app::ServicosDeAtualizacao& servicos(const fs::path& executavel) {
        servicos_ = std::make_unique<zunda::app::ServicosDeAtualizacao>(
            ui, config, executavel, [this](const fs::path& p) { relancados.push_back(p); });
        return *servicos_;
    }
    fs::path executavel() const { return raiz / "versoes" / zp::versao() / "bin" / "zunda-dj"; }

    BarraDeAtualizacao* barra() { return janela.findChild<BarraDeAtualizacao*>("atualizar"); }
    int pedidosDoManifesto() {
        int n = 0;
        for (const auto& p : servidor.pedidos())
            n += p.alvo == za::kCaminhoDoManifesto;
        return n;
    }

    zt::TempDir dir;
    fs::path raiz = dir.path() / "Zunda DJ";
    zt::ChavesDeTeste chaves;
    zt::ServidorDeCaminhos servidor;
    zunda::app::JanelaPrincipal janela{true};
    zunda::app::QtDispatcher ui{&janela};
    zp::MemoryKeyValueStore config;
    std::vector<fs::path> relancados;
    std::unique_ptr<zunda::app::ServicosDeAtualizacao> servicos_;
};

}  // namespace

TEST(BarraDeAtualizacao, ANewerSignedVersionShowsTheBarAndLaterRemovesIt) {
    Programa p;
    zunda::app::procurarAtualizacao(p.servicos(p.executavel()).atualizador(), p.janela);
    QTRY_VERIFY_WITH_TIMEOUT(p.barra() != nullptr, 10000);
    BarraDeAtualizacao* barra = p.barra();
    EXPECT_TRUE(barra->property("classe").toString().split(' ').contains("atualizar"));
    EXPECT_EQ(barra->texto()->text(), QString::fromStdString("Zunda DJ " + kNova + " disponível."));
    EXPECT_EQ(barra->agora()->text(), "Atualizar agora");
    EXPECT_TRUE(barra->agora()->property("classe").toString().contains("forte"));
    EXPECT_EQ(barra->depois()->text(), "Depois");
    EXPECT_TRUE(barra->depois()->property("classe").toString().contains("depois"));
    // Across the top of the window, above the header.
    p.janela.show();
    QTest::qWait(10);
    EXPECT_EQ(barra->mapTo(&p.janela, QPoint(0, 0)).y(), 0);
    EXPECT_LT(barra->geometry().bottom(), p.janela.findChild<QWidget*>("topo")->geometry().top() + 1);

    QTest::mouseClick(barra->depois(), Qt::LeftButton, {}, barra->depois()->rect().center());
    QTRY_VERIFY(p.barra() == nullptr);
    EXPECT_TRUE(p.relancados.empty());
    EXPECT_EQ(p.pedidosDoManifesto(), 1);
}

TEST(BarraDeAtualizacao, UpdateNowDownloadsInstallsAndRelaunches) {
    Programa p;
    zunda::app::procurarAtualizacao(p.servicos(p.executavel()).atualizador(), p.janela);
    QTRY_VERIFY_WITH_TIMEOUT(p.barra() != nullptr, 10000);
    BarraDeAtualizacao* barra = p.barra();
    QTest::mouseClick(barra->agora(), Qt::LeftButton, {}, barra->agora()->rect().center());
    EXPECT_EQ(barra->texto()->text(), "Baixando a atualização...");
    EXPECT_TRUE(barra->agora()->isHidden());
    EXPECT_TRUE(barra->depois()->isHidden());
    QTRY_COMPARE_WITH_TIMEOUT(p.relancados.size(), std::size_t{1}, 10000);
    EXPECT_EQ(p.relancados[0], p.raiz / "atual" / "bin" / "zunda-dj");
    EXPECT_EQ(za::Instalacao(p.raiz).versaoAtual(), kNova);
}

TEST(BarraDeAtualizacao, ABadPackageLeavesTheBarDownloadingAndInstallsNothing) {
    Programa p(true);
    const auto antes = zt::retrato(p.raiz);
    zunda::app::procurarAtualizacao(p.servicos(p.executavel()).atualizador(), p.janela);
    QTRY_VERIFY_WITH_TIMEOUT(p.barra() != nullptr, 10000);
    BarraDeAtualizacao* barra = p.barra();
    QTest::mouseClick(barra->agora(), Qt::LeftButton, {}, barra->agora()->rect().center());
    // The reason goes into the tooltip; the bar's words stay.
    QTRY_VERIFY_WITH_TIMEOUT(!barra->toolTip().isEmpty(), 10000);
    EXPECT_TRUE(barra->toolTip().contains("não confere")) << barra->toolTip().toStdString();
    EXPECT_EQ(barra->texto()->text(), "Baixando a atualização...");
    EXPECT_TRUE(p.relancados.empty());
    EXPECT_EQ(zt::retrato(p.raiz), antes);
}

TEST(BarraDeAtualizacao, AProgramOutsideTheSelfUpdatableLayoutNeverAsks) {
    Programa p;
    for (const fs::path& executavel : {fs::path("/usr/bin/zunda-dj"), p.dir.path() / "build/src/app/zunda-dj"}) {
        auto& s = p.servicos(executavel);
        EXPECT_FALSE(s.atualizador().podeAtualizar());
        zunda::app::procurarAtualizacao(s.atualizador(), p.janela);
    }
    QTest::qWait(200);
    EXPECT_EQ(p.barra(), nullptr);
    EXPECT_TRUE(p.servidor.pedidos().empty());
}

namespace {

// What a child that calls relancar() prints on its standard output and error, and its exit status.
std::pair<std::string, int> relancarNumFilho(const fs::path& programa, const std::vector<std::string>& argumentos) {
    int canal[2];
    if (::pipe(canal) != 0) return {"", -1};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(canal[1], STDOUT_FILENO);
        ::dup2(canal[1], STDERR_FILENO);
        ::close(canal[0]);
        ::_exit(zunda::app::relancar(programa, argumentos));
    }
    ::close(canal[1]);
    std::string saida;
    char buf[256];
    for (ssize_t n; (n = ::read(canal[0], buf, sizeof buf)) > 0;)
        saida.append(buf, static_cast<std::size_t>(n));
    ::close(canal[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return {saida, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

}  // namespace

TEST(Relancar, TheNewProgramTakesThisProcessPlaceWithTheSameArguments) {
    zt::TempDir t;
    const fs::path programa = t.path() / "versoes" / "0.2.0" / "bin" / "zunda-dj";
    fs::create_directories(programa.parent_path());
    std::ofstream(programa) << "#!/bin/sh\necho \"$$ $0 [$1] [$2]\"\n";
    fs::permissions(programa, fs::perms(0755));
    const auto [saida, status] = relancarNumFilho(programa, {"--mudo", "com espaço"});
    EXPECT_EQ(status, 0);
    EXPECT_NE(saida.find(programa.string() + " [--mudo] [com espaço]"), std::string::npos) << saida;

    const auto [erro, falhou] = relancarNumFilho(t.path() / "nada", {});
    EXPECT_EQ(falhou, 1);
    EXPECT_NE(erro.find("não consegui reabrir o Zunda DJ"), std::string::npos) << erro;
}
