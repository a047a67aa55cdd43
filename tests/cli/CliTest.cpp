#include <gtest/gtest.h>

#include <sstream>

#include "cli/Verbos.h"

using zunda::cli::executarCli;

TEST(Cli, HelpVersionAndUnknownVerbs) {
    std::ostringstream out, err;
    EXPECT_EQ(executarCli({"--version"}, out, err), 0);
    EXPECT_EQ(out.str(), "zunda-cli 0.1.1\n");

    out.str("");
    EXPECT_EQ(executarCli({"--help"}, out, err), 0);
    EXPECT_NE(out.str().find("uso: zunda-cli"), std::string::npos);
    for (const auto& v : zunda::cli::verbos())
        EXPECT_NE(out.str().find(v.uso), std::string::npos) << v.nome;

    out.str("");
    err.str("");
    EXPECT_EQ(executarCli({"voar"}, out, err), 2);
    EXPECT_TRUE(out.str().empty()) << "errors go to stderr only";
    EXPECT_NE(err.str().find("verbo desconhecido: voar"), std::string::npos);
    EXPECT_EQ(executarCli({}, out, err), 2);

    // "VERBO --help" is that verb's help, for every verb, and runs nothing.
    for (const auto& v : zunda::cli::verbos()) {
        out.str("");
        err.str("");
        EXPECT_EQ(executarCli({v.nome, "--help"}, out, err), 0) << v.nome;
        EXPECT_EQ(out.str(), "uso: zunda-cli " + v.uso + "\n\n" + v.resumo + "\n") << v.nome;
        EXPECT_EQ(err.str(), "") << v.nome;
    }
}

// Files named on the command line whose size says nothing (a device, /dev/zero)
// are read only up to what their kind can hold, then refused.
TEST(Cli, ReadersStopAtTheirLimitWhateverTheSizeSays) {
    std::ostringstream out, err;
    EXPECT_EQ(executarCli({"mapa", "importar", "/dev/zero"}, out, err), 1);
    EXPECT_NE(err.str().find("um mapa de controladora tem menos de 4 MB"), std::string::npos) << err.str();
    err.str("");
    EXPECT_EQ(executarCli({"spotify", "cruzar", "/dev/zero"}, out, err), 1);
    EXPECT_NE(err.str().find("passa de 64 MB"), std::string::npos) << err.str();
}
