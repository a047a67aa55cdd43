#include "analysis/AnaliseDaBiblioteca.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "Sinais.h"
#include "analysis/Mono.h"
#include "analysis/Silencio.h"
#include "analysis/Tempo.h"

using namespace zunda::analysis;

namespace {

constexpr double kSr = 44100;

// A groove at 124 BPM over an A minor cadence, 48 s.
std::vector<float> faixa() {
    auto x = zunda::testing::groove(124, 48, kSr, 0.2);
    const auto harmonia = zunda::testing::progressao(9, true, kSr, 0.08);
    for (std::size_t i = 0; i < x.size(); ++i)
        x[i] += harmonia[i % harmonia.size()];
    return x;
}

}  // namespace

// The collection's analysis uses the decks' detector: same BPM, same first beat.
TEST(AnaliseDaBiblioteca, AnalysesAWholeTrack) {
    const auto x = faixa();
    const RespostaAnalise r = analisarFaixa(x, kSr);
    ASSERT_TRUE(r.ok()) << *r.erro;
    const TempoRecord t = detectTempo(x, kSr);
    EXPECT_EQ(r.bpm, t.bpm);
    EXPECT_NEAR(r.bpm, 124, 0.05);
    EXPECT_DOUBLE_EQ(r.primeiroMs, t.firstBeat / kSr * 1000);
    EXPECT_EQ(r.confianca, t.confidence);
    EXPECT_EQ(r.tom.nome, "Am");
    EXPECT_EQ(r.tom.camelot, "8A");
    EXPECT_EQ(r.ondas.detalhe.h.size(), 48u * 150);
    EXPECT_GE(r.energia, 1);
    EXPECT_LE(r.energia, 10);
    ASSERT_FALSE(r.secoes.empty());
    EXPECT_EQ(r.secoes[0].nome, "Intro");
    EXPECT_DOUBLE_EQ(r.secoes[0].ms, r.primeiroMs / 1000 * 1000);
}

// Too short for a tempo: no energy and no sections, but key and waveforms.
TEST(AnaliseDaBiblioteca, ShortTrackHasNoTempoButKeyAndWaveforms) {
    std::vector<float> x(static_cast<std::size_t>(5 * kSr));
    for (int nota : {43, 55, 59, 62})
        zunda::testing::somarNota(x, kSr, nota, 0, 5, 0.15);  // G major
    const RespostaAnalise r = analisarFaixa(x, kSr);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.bpm, 0);
    EXPECT_EQ(r.primeiroMs, 0);
    EXPECT_EQ(r.energia, 0);
    EXPECT_TRUE(r.secoes.empty());
    EXPECT_EQ(r.tom.nome, "G");
    EXPECT_EQ(r.ondas.detalhe.h.size(), 750u);
}

// Under the silence floor nothing is detected: no tempo, and the key of an empty
// chroma with confidence 0, which the collection keeps as no key.
TEST(AnaliseDaBiblioteca, NearSilenceHasNoTempoAndNoKey) {
    std::mt19937 rng(7);
    auto ruido = [&](double dbfs) {
        // Uniform noise of amplitude a has an RMS of a / sqrt(3).
        std::uniform_real_distribution<float> u(-1, 1);
        const auto a = static_cast<float>(std::pow(10.0, dbfs / 20) * std::sqrt(3.0));
        std::vector<float> x(static_cast<std::size_t>(30 * kSr));
        for (float& v : x)
            v = a * u(rng);
        return x;
    };
    auto calmo = [](double ganho) {
        auto x = zunda::testing::groove(124, 30, kSr, 0.2);
        for (float& v : x)
            v *= static_cast<float>(ganho);
        return x;
    };
    struct Caso {
        const char* nome;
        std::vector<float> x;
        bool silencio;
    };
    const Caso casos[] = {
        {"digital silence", std::vector<float>(static_cast<std::size_t>(30 * kSr), 0.0f), true},
        {"dither at -90 dBFS", ruido(-90), true},
        {"hiss at -62 dBFS", ruido(-62), true},
        {"a quiet groove", calmo(0.05), false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(silencioso(c.x), c.silencio) << nivelRmsDbfs(c.x);
        const RespostaAnalise r = analisarFaixa(c.x, kSr);
        ASSERT_TRUE(r.ok());
        EXPECT_EQ(r.ondas.detalhe.h.size(), 30u * 150) << "waveforms all the same";
        if (c.silencio) {
            EXPECT_EQ(r.bpm, 0);
            EXPECT_EQ(r.primeiroMs, 0);
            EXPECT_EQ(r.tom.confianca, 0);
            EXPECT_EQ(r.energia, 0);
        } else {
            EXPECT_NEAR(r.bpm, 124, 0.05);
        }
    }
    EXPECT_NEAR(nivelRmsDbfs(zunda::testing::seno(1000, 1, kSr, 1.0)), -3.01, 0.01);
    EXPECT_EQ(nivelRmsDbfs({}), -200);
}

TEST(AnaliseDaBiblioteca, FailuresBecomeTheFailureReply) {
    const std::vector<float> x(1000, 0.1f);
    const RespostaAnalise r = analisarFaixa(x, 0);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(*r.erro, "taxa de amostragem inválida");
    EXPECT_EQ(r.bpm, 0);
    EXPECT_TRUE(r.ondas.detalhe.h.empty());
}

TEST(Mono, AveragesChannels) {
    const std::vector<std::vector<float>> tres = {{1, 2, 3}, {3, 4, 5}, {2, 0, 1}};
    EXPECT_EQ(mono(tres), (std::vector<float>{2, 2, 3}));
    EXPECT_TRUE(mono({}).empty());
    // Decks and collection: (left + right) / 2, a mono file counting twice, a third channel ignored.
    EXPECT_EQ(monoEsquerdaDireita(tres), (std::vector<float>{2, 3, 4}));
    EXPECT_EQ(monoEsquerdaDireita({{0.5f, -1}}), (std::vector<float>{0.5f, -1}));
}
