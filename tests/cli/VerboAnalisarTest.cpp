#include <gtest/gtest.h>

#include <cstdlib>
#include <nlohmann/json.hpp>
#include <sstream>

#include "ArquivosDeAudio.h"
#include "Sinais.h"
#include "TempDir.h"
#include "cli/Verbos.h"

using zunda::cli::executarCli;
using namespace zunda::testing;

namespace {

// 40 s of a groove at 124 BPM over an A minor cadence, stereo.
void gravarFaixa(const std::filesystem::path& p) {
    auto x = groove(124, 40, 44100, 0.2);
    const auto harmonia = progressao(9, true, 44100, 0.08);
    for (std::size_t i = 0; i < x.size(); ++i)
        x[i] += harmonia[i % harmonia.size()];
    gravar(p, wav16({x, x}, 44100));
}

}  // namespace

TEST(VerboAnalisar, PrintsTheAnalysisAsJsonWithoutTouchingTheCollection) {
    TempDir dir;
    const auto dados = dir.path() / "dados";
    std::filesystem::create_directory(dados);
    ::setenv("XDG_DATA_HOME", dados.c_str(), 1);
    gravarFaixa(dir.path() / "Artista - Faixa.wav");

    std::ostringstream out, err;
    ASSERT_EQ(executarCli({"analisar", (dir.path() / "Artista - Faixa.wav").string(), "--json"}, out, err), 0)
        << err.str();
    const auto j = nlohmann::json::parse(out.str());
    EXPECT_EQ(j["arquivo"], "Artista - Faixa.wav");
    EXPECT_DOUBLE_EQ(j["duracao"].get<double>(), 40.0);
    EXPECT_NEAR(j["bpm"].get<double>(), 124, 0.05);
    EXPECT_GE(j["primeiroMs"].get<double>(), 0);
    EXPECT_LT(j["primeiroMs"].get<double>(), 60000.0 / 124);
    EXPECT_EQ(j["tom"]["nome"], "Am");
    EXPECT_EQ(j["tom"]["camelot"], "8A");
    EXPECT_EQ(j["tom"]["tonica"], 9);
    EXPECT_EQ(j["tom"]["menor"], true);
    EXPECT_GE(j["energia"].get<int>(), 1);
    EXPECT_LE(j["energia"].get<int>(), 10);
    ASSERT_FALSE(j["secoes"].empty());
    EXPECT_EQ(j["secoes"][0]["nome"], "Intro");
    EXPECT_NE(err.str().find("analisando"), std::string::npos) << "progress goes to stderr";
    EXPECT_TRUE(std::filesystem::is_empty(dados)) << "no database was created";
    ::unsetenv("XDG_DATA_HOME");

    out.str("");
    ASSERT_EQ(executarCli({"analisar", (dir.path() / "Artista - Faixa.wav").string()}, out, err), 0);
    EXPECT_NE(out.str().find("bpm       124."), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("Am (8A"), std::string::npos) << out.str();
}

TEST(VerboAnalisar, BadFilesAndBadLinesFail) {
    TempDir dir;
    gravar(dir.path() / "falso.mp3", std::vector<std::uint8_t>(3000, 'x'));
    std::ostringstream out, err;
    EXPECT_EQ(executarCli({"analisar", (dir.path() / "falso.mp3").string(), "--json"}, out, err), 1);
    EXPECT_TRUE(out.str().empty());
    EXPECT_NE(err.str().find("não consegui decodificar falso.mp3: "), std::string::npos) << err.str();

    err.str("");
    EXPECT_EQ(executarCli({"analisar", (dir.path() / "sumiu.flac").string()}, out, err), 1);
    EXPECT_NE(err.str().find("sumiu.flac: arquivo não encontrado"), std::string::npos) << err.str();

    EXPECT_EQ(executarCli({"analisar"}, out, err), 2);
    EXPECT_EQ(executarCli({"analisar", "a.wav", "b.wav"}, out, err), 2);
    EXPECT_EQ(executarCli({"analisar", "a.wav", "--xml"}, out, err), 2);
    EXPECT_TRUE(out.str().empty());
}
