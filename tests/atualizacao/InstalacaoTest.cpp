// The self-updatable installation: which programs own one, the switch between
// version folders, and the way back kept until the new version has started.
#include "atualizacao/Instalacao.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "AtualizacaoDeTeste.h"
#include "TempDir.h"
#include "platform/libarchive/DesempacotadorLibarchive.h"
#include "platform/sistema/SistemaDeArquivosPosix.h"

namespace za = zunda::atualizacao;
namespace zp = zunda::platform;
namespace zt = zunda::testing;
namespace fs = std::filesystem;

namespace {

// What the installed launcher's program prints.
std::string rodar(const fs::path& programa) {
    std::string saida;
    if (FILE* f = ::popen(("'" + programa.string() + "' 2>&1").c_str(), "r")) {
        char buf[256];
        while (std::fgets(buf, sizeof buf, f))
            saida += buf;
        ::pclose(f);
    }
    return saida;
}

const std::string kPrefixo = "zunda-dj-0.2.0-linux-x86_64/versoes/0.2.0/";

}  // namespace

TEST(Instalacao, OnlyTheSelfUpdatableLayoutOwnsOne) {
    zt::TempDir t;
    const fs::path raiz = t.path() / "Zunda DJ";
    zt::instalarLayout(raiz, "0.1.1");
    fs::create_directories(t.path() / "sem-link" / "versoes" / "0.1.1" / "bin");
    fs::create_directories(t.path() / "pasta-no-lugar" / "versoes" / "0.1.1" / "bin");
    fs::create_directories(t.path() / "pasta-no-lugar" / "atual");

    const auto dela = za::Instalacao::doExecutavel(raiz / "versoes" / "0.1.1" / "bin" / "zunda-dj");
    ASSERT_TRUE(dela);
    EXPECT_EQ(dela->raiz(), raiz);
    EXPECT_EQ(dela->versaoAtual(), "0.1.1");
    EXPECT_EQ(dela->versaoAnterior(), "");
    for (const fs::path& outro :
         {fs::path("/usr/bin/zunda-dj"), t.path() / "build/ci/src/app/zunda-dj",
          t.path() / "sem-link/versoes/0.1.1/bin/zunda-dj", t.path() / "pasta-no-lugar/versoes/0.1.1/bin/zunda-dj"}) {
        EXPECT_FALSE(za::Instalacao::doExecutavel(outro)) << outro;
    }
}

TEST(Instalacao, SwitchesToTheNewFolderAndDropsTheOldOnceTheNewHasStarted) {
    zt::TempDir t;
    const fs::path raiz = t.path() / "Zunda DJ";
    zt::instalarLayout(raiz, "0.1.1");
    za::Instalacao i(raiz);
    zp::DesempacotadorLibarchive d;
    zp::SistemaDeArquivosPosix arquivos;

    i.instalar(zt::pacoteDeTeste("0.2.0", "linux-x86_64"), kPrefixo, "0.2.0", d, arquivos);
    EXPECT_EQ(i.versaoAtual(), "0.2.0");
    EXPECT_EQ(i.versaoAnterior(), "0.1.1");
    EXPECT_EQ(rodar(i.programa()), "0.2.0\n");
    EXPECT_TRUE(fs::exists(raiz / "versoes/0.2.0/share/zunda-dj/pacote.json"));
    EXPECT_TRUE(fs::exists(raiz / "versoes/0.1.1/bin/zunda-dj"));
    // Only the version folder came from the package: the launcher stays ours.
    EXPECT_EQ(zt::retrato(raiz)["zunda-dj"], "#!/bin/sh\n");
    for (const auto& e : fs::directory_iterator(raiz / "versoes"))
        EXPECT_FALSE(e.path().filename().string().starts_with(".")) << e.path();

    // An old process confirming changes nothing; the new one drops the old folder.
    i.confirmarInicio("0.1.1");
    EXPECT_TRUE(fs::exists(raiz / "versoes/0.1.1"));
    i.confirmarInicio("0.2.0");
    EXPECT_FALSE(fs::exists(raiz / "versoes/0.1.1"));
    EXPECT_FALSE(fs::is_symlink(raiz / "anterior"));
    EXPECT_EQ(rodar(i.programa()), "0.2.0\n");
}

TEST(Instalacao, AFailedInstallLeavesEverythingAsItWas) {
    using E = zt::EntradaDeTeste;
    auto semPrograma = zt::entradasDoPacote("0.2.0", "linux-x86_64");
    std::erase_if(semPrograma, [](const E& e) { return e.caminho.ends_with("bin/zunda-dj"); });
    auto comLink = zt::entradasDoPacote("0.2.0", "linux-x86_64");
    comLink.push_back({kPrefixo + "lib/libx.so", "/usr/lib/libx.so", 0777, E::Tipo::link});
    auto cortado = zt::pacoteDeTeste("0.2.0", "linux-x86_64");
    cortado.resize(cortado.size() * 2 / 3);

    for (const std::string& pacote : {zt::tarGz(semPrograma), zt::tarGz(comLink), cortado}) {
        zt::TempDir t;
        const fs::path raiz = t.path() / "Zunda DJ";
        zt::instalarLayout(raiz, "0.1.1");
        const auto antes = zt::retrato(raiz);
        za::Instalacao i(raiz);
        zp::DesempacotadorLibarchive d;
        zp::SistemaDeArquivosPosix arquivos;
        EXPECT_THROW(i.instalar(pacote, kPrefixo, "0.2.0", d, arquivos), zp::ErroDeArquivo);
        EXPECT_EQ(zt::retrato(raiz), antes);
    }
}
