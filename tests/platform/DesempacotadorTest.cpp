// The package reader over libarchive: entries, one file, and a folder written
// out, with everything that could land outside the destination refused.
#include "platform/SistemaDeArquivos.h"
#include "platform/libarchive/DesempacotadorLibarchive.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "AtualizacaoDeTeste.h"
#include "TempDir.h"

namespace zp = zunda::platform;
namespace zt = zunda::testing;
namespace fs = std::filesystem;
using E = zt::EntradaDeTeste;

TEST(Desempacotador, ListsReadsAndExtractsOneFolder) {
    const std::string pacote = zt::tarGz({{"./topo", "", 0755, E::Tipo::pasta},
                                          {"./topo/a/bin/prog", "#!/bin/sh\n", 0755},
                                          {"topo/a/leia.txt", "olá"},
                                          {"topo/a/vazia", "", 0755, E::Tipo::pasta},
                                          {"topo/b/outro.txt", "fora do prefixo"},
                                          {"topo/link", "a", 0777, E::Tipo::link}});
    zp::DesempacotadorLibarchive d;
    const auto entradas = d.entradas(pacote);
    ASSERT_TRUE(entradas);
    ASSERT_EQ(entradas->size(), 6u);
    EXPECT_EQ((*entradas)[0].caminho, "topo");
    EXPECT_EQ((*entradas)[0].tipo, zp::EntradaDoPacote::Tipo::pasta);
    EXPECT_EQ((*entradas)[1].caminho, "topo/a/bin/prog");
    EXPECT_EQ((*entradas)[2].tamanho, 4u);
    EXPECT_EQ((*entradas)[5].tipo, zp::EntradaDoPacote::Tipo::outro);

    EXPECT_EQ(d.lerArquivo(pacote, "topo/a/leia.txt", 100), "olá");
    EXPECT_FALSE(d.lerArquivo(pacote, "topo/a/leia.txt", 3));  // larger than the limit
    EXPECT_FALSE(d.lerArquivo(pacote, "topo/a", 100));         // not a file
    EXPECT_FALSE(d.lerArquivo(pacote, "topo/link", 100));
    EXPECT_FALSE(d.lerArquivo(pacote, "nada", 100));

    zt::TempDir t;
    d.extrair(pacote, "topo/a/", t.path() / "saida");
    EXPECT_EQ(zt::retrato(t.path() / "saida"),
              (std::map<std::string, std::string>{
                  {"bin", "/"}, {"bin/prog", "#!/bin/sh\n"}, {"leia.txt", "olá"}, {"vazia", "/"}}));
    struct stat s {};
    ASSERT_EQ(::stat((t.path() / "saida" / "bin" / "prog").c_str(), &s), 0);
    EXPECT_EQ(s.st_mode & 0777, 0755u);
    ASSERT_EQ(::stat((t.path() / "saida" / "leia.txt").c_str(), &s), 0);
    EXPECT_EQ(s.st_mode & 0111, 0u);
    // The destination must be new.
    EXPECT_THROW(d.extrair(pacote, "topo/a", t.path() / "saida"), zp::ErroDeArquivo);
}

TEST(Desempacotador, RefusesWhatCouldLandOutsideOrIsNotAFileOrFolder) {
    const std::vector<std::vector<E>> ruins = {
        {{"topo/a/../../fora.txt", "x"}},
        {{"topo/a/link", "/etc/passwd", 0777, E::Tipo::link}},
        {{"topo/a/ok.txt", "x"}, {"topo/a/ok.txt", "de novo"}},
    };
    zp::DesempacotadorLibarchive d;
    for (const auto& entradas : ruins) {
        zt::TempDir t;
        EXPECT_THROW(d.extrair(zt::tarGz(entradas), "topo/a", t.path() / "saida"), zp::ErroDeArquivo)
            << entradas[0].caminho;
        EXPECT_FALSE(fs::exists(t.path() / "fora.txt"));
        EXPECT_FALSE(fs::exists(t.path() / "saida" / "link"));
    }
}

TEST(Desempacotador, ACutOffOrForeignArchiveIsNotRead) {
    const std::string inteiro = zt::pacoteDeTeste("0.2.0", "linux-x86_64");
    zp::DesempacotadorLibarchive d;
    ASSERT_TRUE(d.entradas(inteiro));
    for (const std::string& ruim : {inteiro.substr(0, inteiro.size() / 2), inteiro.substr(0, inteiro.size() - 9),
                                    std::string("não é um pacote"), std::string()}) {
        EXPECT_FALSE(d.entradas(ruim)) << ruim.size();
        zt::TempDir t;
        EXPECT_THROW(d.extrair(ruim, "zunda-dj-0.2.0-linux-x86_64/versoes/0.2.0/", t.path() / "saida"),
                     zp::ErroDeArquivo)
            << ruim.size();
    }
}
