// SOUND COLOR FX: the shared buffers, each effect rendered offline through one
// channel's unit, and FILTER and the dead centre through the whole DJM path.

#include "engine/djm/CorCanal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "GuardaDeTempoReal.h"
#include "MixerTestKit.h"
#include "engine/djm/SomDjm.h"

namespace zunda::engine::djm {
namespace {

using teste::amplitudeHann;
using teste::Captura;
using teste::db;
using teste::DeckDeTeste;
using teste::porQuantum;
using teste::quantaDe;
using teste::rms;

TEST(CorCanalBuffers, RoomResponseNoiseAndCrushCurve) {
    AudioContext ctx;
    const auto sala = CorCanal::salaDeEco(ctx, 2.2);
    ASSERT_EQ(sala->numberOfChannels(), 2);
    ASSERT_EQ(sala->length(), static_cast<std::size_t>(std::floor(44100 * 2.2)));
    const auto& l = sala->channels[0];
    const auto& r = sala->channels[1];
    EXPECT_EQ(l[0], 0.0f);  // ramped in over 12 ms
    const auto trecho = [](const std::vector<float>& x, double de, double ate) {
        return std::vector<float>(x.begin() + static_cast<long>(de * 44100),
                                  x.begin() + static_cast<long>(ate * 44100));
    };
    // Between two stretches: the exp(−5.5 t) envelope, and the low-pass closing
    // with t (a one-pole of coefficient c keeps c / (2 − c) of white noise's power).
    const double t1 = 0.07 / 2.2, t2 = 1.65 / 2.2;
    const auto potencia = [](double t) {
        const double c = 0.9 - 0.6 * t;
        return c / (2 - c);
    };
    const double esperado = db(std::exp(-5.5 * (t2 - t1))) + 10 * std::log10(potencia(t2) / potencia(t1));
    EXPECT_NEAR(db(rms(trecho(l, 1.6, 1.7)) / rms(trecho(l, 0.02, 0.12))), esperado, 1.5);
    double corr = 0, el = 0, er = 0;
    for (std::size_t i = 0; i < l.size(); ++i) {
        corr += static_cast<double>(l[i]) * r[i];
        el += static_cast<double>(l[i]) * l[i];
        er += static_cast<double>(r[i]) * r[i];
    }
    EXPECT_LT(std::fabs(corr) / std::sqrt(el * er), 0.05);  // two independent sides
    EXPECT_LE(*std::max_element(l.begin(), l.end()), 0.6f);

    const auto ruido = CorCanal::ruidoBranco(ctx, 2);
    ASSERT_EQ(ruido->numberOfChannels(), 1);
    ASSERT_EQ(ruido->length(), 88200u);
    const auto& n = ruido->channels[0];
    EXPECT_NEAR(rms(n), 1 / std::sqrt(3.0), 0.01);  // uniform in −1..1
    EXPECT_LE(*std::max_element(n.begin(), n.end()), 1.0f);
    EXPECT_GE(*std::min_element(n.begin(), n.end()), -1.0f);

    const auto curva = CorCanal::curvaCrush(256);
    ASSERT_EQ(curva.size(), 4096u);
    EXPECT_FLOAT_EQ(curva.front(), -1);
    EXPECT_FLOAT_EQ(curva.back(), 1);
    for (std::size_t i = 0; i < curva.size(); ++i) {
        const double x = -1 + 2.0 * static_cast<double>(i) / 4095;
        const double passos = curva[i] * 128.0;
        ASSERT_NEAR(passos, std::round(passos), 1e-4) << i;  // multiples of 1/128
        ASSERT_LE(std::fabs(curva[i] - x), 1.0 / 256 + 1e-6) << i;
    }
}

// One unit fed by a generated signal; the output is captured per quantum.
class CorCanalTest : public ::testing::Test {
protected:
    AudioContext ctx;
    CorCanal cor{ctx, CorCanal::salaDeEco(ctx, 2.2), CorCanal::ruidoBranco(ctx, 2)};
    DeckDeTeste fonte;
    Captura saida;

    void tocar(double seg) {
        saida.clear();
        porQuantum(ctx, quantaDe(seg), [&](const Quantum& q) { saida.add(cor.process(fonte.out.render(q))); });
    }
};

TEST_F(CorCanalTest, SpaceFiltersItsReturnBySideAndRingsOn) {
    struct Caso {
        double v;
        Biquad::Type tipo;
        double hz;
    };
    for (const Caso& c : {Caso{0.25, Biquad::Type::Lowpass, 3000}, Caso{0.75, Biquad::Type::Highpass, 400}}) {
        cor.aplicar("space", c.v, 0.5, 128);
        tocar(0.2);
        EXPECT_EQ(cor.filtroEspaco.type(), c.tipo) << c.v;
        EXPECT_NEAR(cor.filtroEspaco.frequency.value(), c.hz, c.hz * 0.001) << c.v;
        EXPECT_NEAR(cor.envioEspaco.gain.value(), 0.5, 1e-4);
        EXPECT_NEAR(cor.retornoEspaco.gain.value(), 0.5 + 1.1 * 0.5, 1e-4);
    }
    // A click into the room: the dry click, then a tail that lasts.
    fonte.out.impulso = ctx.framesRendered() + 64;
    tocar(1.0);
    EXPECT_GT(rms(std::vector<float>(saida.l.begin() + 22050, saida.l.end())), 1e-4);
}

TEST_F(CorCanalTest, DubEchoRepeatsEveryThreeQuartersOfABeatAndOnlySwitchingEffectCutsTheTail) {
    struct Caso {
        const char* depois;  // what the DJ does after two repeats
        bool soa;            // repeats still heard a second later
    };
    for (const Caso& c : {Caso{"centro", true}, Caso{"space", false}}) {
        CorCanal eco(ctx, nullptr, nullptr);
        Captura s;
        const auto tocarEco = [&](double seg) {
            s.clear();
            porQuantum(ctx, quantaDe(seg), [&](const Quantum& q) { s.add(eco.process(fonte.out.render(q))); });
        };
        eco.aplicar("dubecho", 1, 0.5, 128);  // full right: send 1, high-pass at 3.5 kHz, feedback 0.625
        tocarEco(0.1);
        const std::int64_t inicio = ctx.framesRendered();
        fonte.out.impulso = inicio + 100;
        tocarEco(0.8);
        const std::size_t r1 = teste::posicaoDoPico(s.l, 1000, 22050);
        const std::size_t r2 = teste::posicaoDoPico(s.l, 22050, s.l.size());
        EXPECT_NEAR((static_cast<double>(r1) - 100) / 44100, 0.352, 0.001) << c.depois;
        EXPECT_NEAR((static_cast<double>(r2) - 100) / 44100, 2 * 0.352, 0.001) << c.depois;
        EXPECT_GT(std::fabs(s.l[r2]), 0.1) << c.depois;
        if (std::string(c.depois) == "centro")
            eco.aplicar("dubecho", 0.5, 0.5, 128);
        else
            eco.aplicar("space", 1, 0.5, 128);
        tocarEco(0.5);  // at most one more repeat of what the line holds
        tocarEco(1.0);
        double pico = 0;
        for (float x : s.l)
            pico = std::max(pico, static_cast<double>(std::fabs(x)));
        EXPECT_EQ(pico > 0.01, c.soa) << c.depois << " peak " << pico;
        fonte.out.impulso = -1;
    }
}

TEST_F(CorCanalTest, DubEchoFollowsTheBpmAndItsTailFadesEvenAtFullFeedback) {
    cor.aplicar("dubecho", 0, 1, 100);  // full left: low-pass at 350 Hz, feedback 0.9
    tocar(0.1);
    EXPECT_NEAR(cor.eco.delayTime.value(), 0.45, 1e-4);
    EXPECT_NEAR(cor.realimentacao.gain.value(), 0.9, 1e-4);
    cor.aplicar("dubecho", 0, 1, 10);  // three quarters of a beat would be 4.5 s
    tocar(0.2);
    EXPECT_NEAR(cor.eco.delayTime.value(), 3.9, 1e-3);
    // A click, then the knob back at the centre: the repeats (every 0.15 s) ring
    // out by themselves and fade, at every frequency the loop favours.
    cor.aplicar("dubecho", 0, 1, 300);
    tocar(0.1);
    fonte.out.impulso = ctx.framesRendered() + 10;
    tocar(1);
    cor.aplicar("dubecho", 0.5, 1, 300);
    const double cedo = rms(saida.l, 4410);
    tocar(9);
    EXPECT_LT(rms(saida.l, saida.l.size() - 44100), cedo * 0.01);
    EXPECT_GT(rms(saida.l, saida.l.size() - 44100), 0);
}

TEST_F(CorCanalTest, SweepKeepsFivePercentDryAroundItsBand) {
    struct Caso {
        double v, banda, longe;
    };
    for (const Caso& c : {Caso{0, 120, 5000}, Caso{1, 9000, 200}}) {
        cor.aplicar("sweep", c.v, 1, 128);  // Q 10
        fonte.seno(c.banda, 0.5, c.longe, 0.5);
        tocar(0.5);
        const std::size_t meio = saida.l.size() / 2;
        EXPECT_NEAR(amplitudeHann(saida.l, c.banda, meio), 0.5 * 1.05, 0.01) << c.v;
        EXPECT_NEAR(amplitudeHann(saida.r, c.longe, meio), 0.5 * 0.05, 0.002) << c.v;
    }
}

TEST_F(CorCanalTest, CrushQuantisesInStepsOfAFifthOfFullScale) {
    cor.aplicar("crush", 0, 0.5, 128);  // full left: the side filter a low-pass at 1.8 kHz
    fonte.seno(1, 0.9, 1, 0.9);         // slow enough for every step to settle
    tocar(0.1);
    tocar(1.0);
    // The levels the output rests on.
    std::vector<double> niveis;
    for (std::size_t i = 1; i + 1 < saida.l.size(); ++i) {
        const double y = saida.l[i];
        if (std::fabs(y - saida.l[i - 1]) > 1e-6 || std::fabs(saida.l[i + 1] - y) > 1e-6) continue;
        if (std::none_of(niveis.begin(), niveis.end(), [&](double n) { return std::fabs(n - y) < 0.02; }))
            niveis.push_back(y);
    }
    std::sort(niveis.begin(), niveis.end());
    ASSERT_GE(niveis.size(), 8u);
    const double passo = 1 / 128.0 / std::pow(0.012, 0.725);  // ≈ 0.193
    for (std::size_t k = 1; k < niveis.size(); ++k)
        EXPECT_NEAR(niveis[k] - niveis[k - 1], passo, 0.005) << k;
    EXPECT_NEAR(passo, 0.19, 0.005);
}

// The full path: four channels fed alike, so a channel at the centre is the reference.
class CorNoDjmTest : public ::testing::Test {
protected:
    AudioContext ctx;
    DeckDeTeste deck;
    SomDjm som{ctx,
               {FonteDoCanal::of(deck), FonteDoCanal::of(deck), FonteDoCanal::of(deck), FonteDoCanal{}},
               {"CD", "CD", "CD", "CD"}};
    std::array<Captura, 4> cor;  // each channel after its colour filters

    // Renders `seg` seconds; `capturar` false keeps the loop free of the captures' allocations.
    void tocar(double seg, bool capturar = true) {
        for (auto& c : cor)
            c.clear();
        porQuantum(ctx, quantaDe(seg), [&](const Quantum& q) {
            som.render(q, master_, fone_);
            if (!capturar) return;
            for (int i = 0; i < 4; ++i)
                cor[static_cast<std::size_t>(i)].add(som.faixaDoCanal(i + 1)->ch->colorBlock());
        });
    }
    BlocoDeAudio master_, fone_;
};

TEST_F(CorNoDjmTest, KnobWithinAHundredthOfTheCentreDoesNothingForAnyEffect) {
    deck.seno(300, 0.5, 5000, 0.5);
    for (const char* tipo : {"space", "dubecho", "sweep", "noise", "crush", "filter", ""}) {
        som.setCorFx(tipo);
        som.setCor(1, 0.49);
        som.setCor(2, 0.51);
        som.setCor(3, 0.5);
        som.setParametro(1);
        tocar(0.3);
        for (std::size_t c : {0u, 1u}) {
            double diferenca = 0;
            for (std::size_t i = 0; i < cor[c].l.size(); ++i)
                diferenca = std::max({diferenca, static_cast<double>(std::fabs(cor[c].l[i] - cor[2].l[i])),
                                      static_cast<double>(std::fabs(cor[c].r[i] - cor[2].r[i]))});
            EXPECT_LT(diferenca, 1e-6) << "'" << tipo << "' channel " << c + 1;
        }
        EXPECT_GT(rms(cor[2].l), 0.3);
    }
}

TEST_F(CorNoDjmTest, FilterResonanceFollowsParameterAndOtherEffectsLeaveTheFiltersNeutral) {
    deck.seno(220, 0.05, 220, 0.05);  // at the closed low-pass's corner
    struct Caso {
        const char* tipo;
        double p;
        double ganhoDb;  // at 220 Hz: the low-pass's Q in dB, or unity when neutral
    };
    for (const Caso& c : {Caso{"filter", 0.5, 6.7}, Caso{"filter", 1, 10.72}, Caso{"sweep", 1, 0}, Caso{"", 1, 0}}) {
        som.setCorFx(c.tipo);
        som.setParametro(c.p);
        som.setCor(1, 0);
        tocar(0.4);
        const Channel& ch = *som.faixaDoCanal(1)->ch;
        if (*c.tipo == 'f') {
            EXPECT_NEAR(ch.cLow.frequency.value(), 220, 0.5);
            EXPECT_NEAR(ch.cLow.Q.value(), c.ganhoDb, 1e-3);
        }
        if (*c.tipo == 's') continue;  // SWEEP itself colours the channel; its filters are checked below
        const double ganho = amplitudeHann(cor[0].l, 220, cor[0].l.size() / 2) / 0.05;
        EXPECT_NEAR(db(ganho), c.ganhoDb, 0.2) << "'" << c.tipo << "' " << c.p;
    }
    som.setCorFx("sweep");
    tocar(0.1);
    EXPECT_NEAR(som.faixaDoCanal(1)->ch->cLow.frequency.value(), 22050, 1);
    EXPECT_NEAR(som.faixaDoCanal(1)->ch->cLow.Q.value(), 0.7, 1e-3);
}

TEST_F(CorNoDjmTest, NoiseIsAddedToAChannelWithoutSourceAtItsLevel) {
    // The noise loop itself through the side filter, twice round so the filter
    // has settled: over one whole turn of the loop the channel must carry
    // exactly this, whatever the random noise came out as.
    const auto& laco = som.ruido()->channels[0];
    const auto rmsFiltrado = [&laco](Biquad::Type tipo, double hz) {
        const auto k = Biquad::coefficients(tipo, 44100, hz, 1.5, 0, 0);
        double x1 = 0, x2 = 0, y1 = 0, y2 = 0, soma = 0;
        for (int volta = 0; volta < 2; ++volta) {
            for (const float amostra : laco) {
                const double x = amostra;
                const double y = k.b0 * x + k.b1 * x1 + k.b2 * x2 - k.a1 * y1 - k.a2 * y2;
                x2 = x1, x1 = x, y2 = y1, y1 = y;
                if (volta == 1) soma += y * y;
            }
        }
        return std::sqrt(soma / static_cast<double>(laco.size()));
    };
    struct Caso {
        double v;
        Biquad::Type tipo;
        double hz;
    };
    som.setCorFx("noise");
    for (const Caso& c : {Caso{1, Biquad::Type::Highpass, 6000}, Caso{0, Biquad::Type::Lowpass, 250}}) {
        som.setCor(4, c.v);  // channel 4: no source, its input gate closed
        tocar(0.1 + static_cast<double>(laco.size()) / 44100 + 0.05);
        EXPECT_FALSE(som.soa(4));
        const double esperado = 0.144 * rmsFiltrado(c.tipo, c.hz);
        EXPECT_NEAR(rms(cor[3].l, 4410, 4410 + laco.size()), esperado, esperado * 0.02) << c.v;
    }
    som.setCor(4, 0.5);
    tocar(1.0);
    EXPECT_LT(rms(cor[3].l, 30000), 1e-9);
}

// Every COLOR FX rendered with the knobs moving: the audio thread neither
// allocates, frees nor locks.
TEST_F(CorNoDjmTest, RenderingEveryEffectWithMovingKnobsNeitherAllocatesFreesNorLocks) {
    deck.seno(200, 0.5, 3000, 0.5);
    teste::zerarContagem();
    int passo = 0;
    for (const char* tipo : {"space", "dubecho", "sweep", "noise", "crush", "filter", "", "dubecho"}) {
        som.setCorFx(tipo);
        for (double v : {0.0, 0.3, 0.5, 0.8, 1.0}) {
            som.setCor(1 + passo % 4, v);
            som.setCor(1 + (passo + 1) % 4, 1 - v);
            som.setParametro(v);
            som.setBpmFx(90 + 10 * passo % 80);
            ++passo;
            tocar(0.05, false);
        }
    }
    const auto c = teste::contagem();
    if (!teste::guardaAtiva()) GTEST_SKIP() << "sanitizer build: the guard is off";
    EXPECT_EQ(c.alocacoes, 0u);
    EXPECT_EQ(c.liberacoes, 0u);
    EXPECT_EQ(c.travas, 0u);
}

}  // namespace
}  // namespace zunda::engine::djm
