// zunda-cli bench end to end: the generated groove, a silent file, a missing
// file and the load measurement.
#include <gtest/gtest.h>

#include <cmath>

#include <nlohmann/json.hpp>
#include <sstream>

#include "ArquivosDeAudio.h"
#include "TempDir.h"
#include "cli/Verbos.h"

using zunda::cli::executarCli;
using Json = nlohmann::json;

namespace {

struct Saida {
    int codigo;
    std::string out, err;
};

Saida rodar(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    const int codigo = executarCli(args, out, err);
    return {codigo, out.str(), err.str()};
}

}  // namespace

TEST(VerboBench, TheScenariosOnTheGeneratedGrooveAreValid) {
    const Saida s = rodar({"bench", "--json"});
    ASSERT_EQ(s.codigo, 0) << s.err;
    const Json r = Json::parse(s.out);
    ASSERT_EQ(r.size(), 4u);
    const char* nomes[] = {"1 deck, sem keylock", "2 decks, sem keylock", "2 decks + KEYLOCK (pior caso)",
                           "2 decks + KEYLOCK rápido"};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(r[i]["cenario"], nomes[i]);
        EXPECT_TRUE(r[i]["vale"].get<bool>()) << r[i].dump();
        EXPECT_GT(r[i]["rms"].get<double>(), 0.01);
        // Speed is the benchmark's business; here the figure only has to be a real one.
        EXPECT_TRUE(std::isfinite(r[i]["x tempo real"].get<double>()));
        EXPECT_GT(r[i]["x tempo real"].get<double>(), 0.0);
        const std::string cpu = r[i]["CPU de 1 núcleo"];
        EXPECT_EQ(cpu.back(), '%');
        // The factor and the percentage come from the same time as `ms` (which is rounded).
        const double ms = r[i]["ms"].get<double>(), x = r[i]["x tempo real"].get<double>();
        EXPECT_NEAR(x * ms, 20000, x * 0.5 + ms * 0.05 + 1) << r[i].dump();  // both rounded
        EXPECT_NEAR(std::stod(cpu), ms / 200, 0.005 + 0.5 / 200) << r[i].dump();
    }

    const Saida tabela = rodar({"bench"});
    ASSERT_EQ(tabela.codigo, 0);
    EXPECT_EQ(tabela.out.rfind("cenario", 0), 0u);
    EXPECT_NE(tabela.out.find("x tempo real"), std::string::npos);
    EXPECT_NE(tabela.out.find("2 decks + KEYLOCK (pior caso)"), std::string::npos);
}

TEST(VerboBench, ASilentTrackIsNotValidAndAMissingOneFails) {
    zunda::testing::TempDir dir;
    const auto silencio = dir.path() / "silencio.wav";
    zunda::testing::gravar(silencio, zunda::testing::wav16({std::vector<float>(44100, 0.0f)}, 44100));
    const Saida s = rodar({"bench", "--faixa", silencio.string(), "--json"});
    ASSERT_EQ(s.codigo, 0) << s.err;
    for (const auto& r : Json::parse(s.out))
        EXPECT_FALSE(r["vale"].get<bool>()) << r.dump();

    const Saida falta = rodar({"bench", "--faixa", (dir.path() / "nada.mp3").string()});
    EXPECT_EQ(falta.codigo, 1);
    EXPECT_TRUE(falta.out.empty());
    EXPECT_NE(falta.err.find("nada.mp3"), std::string::npos) << falta.err;

    EXPECT_EQ(rodar({"bench", "--rapido"}).codigo, 2);
}

TEST(VerboBench, TheLoadMeasurementAnalysesTheGeneratedTrack) {
    const Saida s = rodar({"bench", "--carregamento", "--json"});
    ASSERT_EQ(s.codigo, 0) << s.err;
    const Json r = Json::parse(s.out);
    EXPECT_EQ(r["faixa"], "32.0s");
    EXPECT_TRUE(r["analisou"].get<bool>());
    ASSERT_TRUE(r["decodeMs"].is_number_integer() && r["analiseMs"].is_number_integer()) << r.dump();
    // Analysing 32 s of audio is never free: a zero means nothing was timed.
    EXPECT_GT(r["analiseMs"].get<long>(), 0) << r.dump();
    // Scaled to five minutes: 300 / 32 times the measured figure.
    EXPECT_NEAR(r["decode 5min (ms)"].get<double>(), r["decodeMs"].get<double>() * 300 / 32, 300.0 / 32 + 1);
    // The same file as a collection record: it played, the whole file was
    // decoded (never free), and the deck analysed nothing.
    ASSERT_TRUE(r["tocavelMs"].is_number_integer() && r["completoMs"].is_number_integer()) << r.dump();
    EXPECT_GT(r["completoMs"].get<long>(), 0) << r.dump();
    EXPECT_FALSE(r["analisouNoDeck"].get<bool>());
}
