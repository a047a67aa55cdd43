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
}
