// Convolution: the normalised response from a unit impulse with no latency,
// agreement with direct convolution across every partition stage, the
// channel combinations and the normalisation formula.
#include <gtest/gtest.h>

#include <random>

#include "Renderizar.h"
#include "engine/Convolver.h"

using namespace zunda::engine;
using namespace zunda::engine::teste;

namespace {

std::shared_ptr<AudioBuffer> ruido(int canais, std::size_t n, unsigned semente, double decai = 2.6) {
    auto b = std::make_shared<AudioBuffer>(canais, n);
    std::mt19937 g(semente);
    std::uniform_real_distribution<float> u(-1, 1);
    for (auto& c : b->channels)
        for (std::size_t i = 0; i < n; ++i)
            c[i] = u(g) * static_cast<float>(std::pow(1.0 - static_cast<double>(i) / n, decai));
    return b;
}

}  // namespace

TEST(Convolver, NormalisationFollowsTheFormula) {
    AudioBuffer constante(2, 1000);
    for (auto& c : constante.channels)
        std::fill(c.begin(), c.end(), 0.5f);
    EXPECT_NEAR(Convolver::normalizationScale(constante), 0.00125 / 0.5, 1e-9);
    AudioBuffer quatro(4, 10);
    for (auto& c : quatro.channels)
        std::fill(c.begin(), c.end(), 0.25f);
    EXPECT_NEAR(Convolver::normalizationScale(quatro), 0.5 * 0.00125 / 0.25, 1e-9);
    AudioBuffer quase(1, 10);  // below the minimum power
    EXPECT_NEAR(Convolver::normalizationScale(quase), 0.00125 / 0.000125, 1e-6);
    AudioBuffer outraTaxa(1, 100, 48000);
    std::fill(outraTaxa.channels[0].begin(), outraTaxa.channels[0].end(), 1.0f);
    EXPECT_NEAR(Convolver::normalizationScale(outraTaxa), 0.00125 * 44100.0 / 48000.0, 1e-9);
}

TEST(Convolver, UnitImpulseGivesBackTheNormalisedResponseWithNoLatency) {
    AudioContext ctx;
    Convolver conv(ctx);
    const std::size_t len = 40000;  // reaches the third partition stage
    auto h = ruido(2, len, 7);
    const float scale = Convolver::normalizationScale(*h);
    conv.setBuffer(h);
    const auto r = renderizar(ctx, len + 1000, [&](const Quantum& q, BlocoDeAudio& m, BlocoDeAudio&) {
        BlocoDeAudio x;
        impulso(q, x);
        conv.process(x, m);
    });
    double pior = 0;
    for (int c = 0; c < 2; ++c)
        for (std::size_t i = 0; i < len; ++i)
            pior = std::max(pior, static_cast<double>(std::fabs(r.master.channels[c][i] - scale * h->channels[c][i])));
    EXPECT_LT(pior, 1e-5 * scale);
    EXPECT_NEAR(r.master.channels[0][0], scale * h->channels[0][0], 1e-6);
    for (std::size_t i = len; i < len + 1000; ++i)
        EXPECT_NEAR(r.master.channels[0][i], 0.0f, 1e-6);
}

TEST(Convolver, MatchesDirectConvolutionOfNoise) {
    AudioContext ctx;
    Convolver conv(ctx);
    conv.setNormalize(false);
    const std::size_t len = 20000;
    auto h = ruido(1, len, 3);
    conv.setBuffer(h);
    std::mt19937 g(11);
    std::uniform_real_distribution<float> u(-1, 1);
    const std::size_t n = 24000;
    std::vector<float> x(n + kQuantumFrames);  // the last quantum reads past n
    for (float& v : x)
        v = u(g);
    const auto r = renderizar(ctx, n, [&](const Quantum& q, BlocoDeAudio& m, BlocoDeAudio&) {
        BlocoDeAudio b;
        b.clear(1);
        b.silent = false;
        for (int i = 0; i < kQuantumFrames; ++i)
            b.data[0][i] = x[static_cast<std::size_t>(q.frame) + i];
        conv.process(b, m);
    });
    // Spot checks across the stages' boundaries (taps 2,048 and 16,384).
    for (std::size_t at : {0ul, 127ul, 128ul, 2047ul, 2048ul, 5000ul, 16383ul, 16384ul, 19999ul, 23999ul}) {
        double y = 0;
        for (std::size_t k = 0; k < len && k <= at; ++k)
            y += static_cast<double>(h->channels[0][k]) * x[at - k];
        EXPECT_NEAR(r.master.channels[0][at], y, 2e-3 + 1e-5 * std::fabs(y)) << at;
    }
}

TEST(Convolver, ChannelCombinations) {
    // Responses that are single impulses at distinct delays show which input feeds which output.
    auto resposta = [](int canais) {
        auto b = std::make_shared<AudioBuffer>(canais, 64);
        for (int c = 0; c < canais; ++c)
            b->channels[static_cast<std::size_t>(c)][static_cast<std::size_t>(10 * (c + 1))] = 1.0f;
        return b;
    };
    struct Caso {
        int entrada, canaisResposta;
        // expected output: for each out channel, a list of (delay) that appear
        std::vector<std::vector<int>> saida;
    };
    const Caso casos[] = {
        {1, 1, {{10}}}, {2, 1, {{10}, {10}}}, {1, 2, {{10}, {20}}}, {2, 2, {{10}, {20}}}, {2, 4, {{10, 30}, {20, 40}}},
    };
    for (const Caso& c : casos) {
        AudioContext ctx;
        Convolver conv(ctx);
        conv.setNormalize(false);
        conv.setBuffer(resposta(c.canaisResposta));
        BlocoDeAudio y;
        renderizar(ctx, 128, [&](const Quantum&, BlocoDeAudio&, BlocoDeAudio&) {
            BlocoDeAudio x;
            x.clear(c.entrada);
            x.data[0][0] = 1.0f;
            if (c.entrada == 2) x.data[1][0] = 1.0f;
            x.silent = false;
            conv.process(x, y);
        });
        ASSERT_EQ(y.channels, static_cast<int>(c.saida.size())) << c.entrada << "x" << c.canaisResposta;
        for (int ch = 0; ch < y.channels; ++ch) {
            double soma = 0;
            for (int i = 0; i < kQuantumFrames; ++i)
                soma += y.data[ch][i];
            EXPECT_NEAR(soma, static_cast<double>(c.saida[static_cast<std::size_t>(ch)].size()), 1e-5);
            for (int d : c.saida[static_cast<std::size_t>(ch)])
                EXPECT_NEAR(y.data[ch][d], 1.0f, 1e-5);
        }
    }
}

TEST(Convolver, GoesSilentWhenTheTailHasEnded) {
    AudioContext ctx;
    Convolver conv(ctx);
    conv.setBuffer(ruido(2, 3000, 5));
    bool silencioso = false;
    int quantaSoando = 0;
    renderizar(ctx, 44100, [&](const Quantum& q, BlocoDeAudio& m, BlocoDeAudio&) {
        BlocoDeAudio x;
        if (q.frame < 1280)
            seno(q, x, 440);
        else
            x.clear(1);
        conv.process(x, m);
        silencioso = m.silent;
        if (!m.silent) ++quantaSoando;
    });
    EXPECT_TRUE(silencioso);
    EXPECT_LT(quantaSoando, 44100 / kQuantumFrames / 2);
}
