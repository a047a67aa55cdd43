// The DJM's BEAT FX insert rendered offline: tails after OFF and on a change
// of engine, the trans gate's timing, the pitch shifter's octaves, the brake,
// the roll's capture and repeats, the step's limits and the FX FREQUENCY bands.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>

#include "GuardaDeTempoReal.h"
#include "MixerTestKit.h"
#include "engine/djm/BeatInsert.h"

namespace zunda::engine::djm {
namespace {

using teste::amplitudeHann;
using teste::Captura;
using teste::pico;
using teste::porQuantum;
using teste::posicaoDoPico;
using teste::quantaDe;
using teste::rms;

constexpr double kFs = kSampleRate;

std::size_t amostra(double segundos) {
    return static_cast<std::size_t>(std::lround(segundos * kFs));
}

// A configuration as the panel makes it: the step in beats at a tempo.
ConfiguracaoBeat config(std::string efeito, double beats, double bpm = 128, double nivel = 1, bool on = true) {
    ConfiguracaoBeat c;
    c.efeito = std::move(efeito);
    c.beats = beats;
    c.bpm = bpm;
    c.T = 60 / bpm * beats;
    c.nivel = nivel;
    c.on = on;
    c.reiniciar = true;
    if (c.efeito == "reverb") c.pct = 50;
    if (c.efeito == "pitch") c.pct = 20;
    return c;
}

// Seeded white noise in −1..1, the same on every run.
float ruido(std::int64_t n) {
    auto u = static_cast<std::uint32_t>(n) * 1664525u + 1013904223u;
    u ^= u >> 15;
    u *= 2246822519u;
    u ^= u >> 13;
    return static_cast<float>(u) / 2147483648.0f - 1.0f;
}

class BeatInsertTest : public ::testing::Test {
protected:
    // Renders without keeping anything (a capture grows a vector).
    void rodar(double segundos) {
        porQuantum(ctx, quantaDe(segundos), [&](const Quantum& q) {
            entrada.clear(2);
            for (int i = 0; i < kQuantumFrames; ++i)
                entrada.data[0][i] = entrada.data[1][i] = sinal(q.frame + i);
            entrada.updateSilent();
            ins.process(entrada, saida);
        });
    }

protected:
    AudioContext ctx;
    BeatFX fx{ctx};
    BeatInsert ins{ctx, fx};
    BlocoDeAudio entrada, saida;
    // The input at each frame of the audio clock (both sides); silence when empty.
    std::function<float(std::int64_t)> sinal;

    Captura tocar(double segundos) {
        Captura c;
        porQuantum(ctx, quantaDe(segundos), [&](const Quantum& q) {
            entrada.clear(2);
            if (sinal) {
                for (int i = 0; i < kQuantumFrames; ++i)
                    entrada.data[0][i] = entrada.data[1][i] = sinal(q.frame + i);
                entrada.updateSilent();
            }
            ins.process(entrada, saida);
            c.add(saida);
        });
        return c;
    }
    void seno(double hz, double amp) {
        sinal = [=](std::int64_t n) {
            return static_cast<float>(amp * std::sin(2 * std::numbers::pi * hz * static_cast<double>(n) / kFs));
        };
    }
    // A click at the current frame, silence after it.
    void clique() {
        const std::int64_t em = ctx.framesRendered();
        sinal = [em](std::int64_t n) { return n == em ? 1.0f : 0.0f; };
    }
};

TEST_F(BeatInsertTest, EchoOnOneBeatAt128RingsOnAfterOffUntilTransCutsIt) {
    ins.configurar(config("echo", 1, 128, 0.5));
    EXPECT_EQ(fx.type, "echo");
    EXPECT_DOUBLE_EQ(fx.bpm, 128);
    EXPECT_DOUBLE_EQ(fx.beats, 1);
    tocar(0.1);
    clique();
    Captura c = tocar(0.6);
    // The click passes dry; its first repeat comes one beat (0.46875 s) later.
    EXPECT_NEAR(c.l[0], 1.0, 1e-6);
    const std::size_t primeira = posicaoDoPico(c.l, 100, c.l.size());
    EXPECT_NEAR(static_cast<double>(primeira), 0.46875 * kFs, 4);
    EXPECT_GT(std::fabs(c.l[primeira]), 0.1);
    const std::size_t antes = c.l.size();

    // OFF: the gate closes, the repeats go on.
    ins.configurar(config("echo", 1, 128, 0.5, false));
    c = tocar(0.6);
    const std::size_t segunda = posicaoDoPico(c.l, 0, c.l.size());
    EXPECT_NEAR(static_cast<double>(antes + segunda), 2 * 0.46875 * kFs, 6);
    EXPECT_GT(std::fabs(c.l[segunda]), 0.02);

    // TRANS takes over: the echo's output closes and the third repeat never sounds.
    ins.configurar(config("trans", 0.5));
    c = tocar(0.6);
    EXPECT_LT(pico(c.l, amostra(0.05), c.l.size()), 1e-5);
    EXPECT_LT(pico(c.r, amostra(0.05), c.r.size()), 1e-5);
}

TEST_F(BeatInsertTest, OnlyEchoesAndReverbsRingOnAfterOff) {
    struct Caso {
        const char* efeito;
        bool rastro;
    };
    const Caso casos[] = {{"delay", true},       {"echo", true},   {"pingpong", true},  {"spiral", true},
                          {"reverb", true},      {"trans", false}, {"filter", false},   {"flanger", false},
                          {"phaser", false},     {"pitch", false}, {"sliproll", false}, {"roll", false},
                          {"vinylbrake", false}, {"helix", false}};
    for (const Caso& caso : casos) {
        // Noise for 0.4 s with the effect on, then OFF and silence.
        ins.configurar(config(caso.efeito, 1));
        sinal = [](std::int64_t n) { return 0.5f * ruido(n); };
        tocar(0.4);
        ins.configurar(config(caso.efeito, 1, 128, 1, false));
        sinal = nullptr;
        const Captura depois = tocar(0.6);
        const double cauda = rms(depois.l, amostra(0.15), amostra(0.6)) + rms(depois.r, amostra(0.15), amostra(0.6));
        if (caso.rastro) {
            EXPECT_GT(cauda, 1e-3) << caso.efeito;
        } else {
            EXPECT_LT(cauda, 1e-6) << caso.efeito;
        }
    }
}

TEST_F(BeatInsertTest, TransOnAHalfBeatAt120GatesEveryQuarterSecond) {
    struct Caso {
        double nivel, aberto, fechado;
    };
    for (const Caso caso : {Caso{1, 0.5, 0}, Caso{0.5, 0.5, 0.25}}) {
        sinal = [](std::int64_t) { return 0.5f; };
        ins.configurar(config("trans", 0.5, 120, caso.nivel));
        // The square wave starts with the first quantum rendered after the change.
        const Captura c = tocar(2.0);
        int abertas = 0, fechadas = 0;
        for (std::size_t n = amostra(0.1); n < c.l.size(); ++n) {
            // Where this frame falls within its 0.25 s step.
            const double fase = std::fmod(static_cast<double>(n) / kFs, 0.25);
            if (fase > 0.005 && fase < 0.12) {
                EXPECT_NEAR(c.l[n], caso.aberto, 1e-3) << "level " << caso.nivel << " at " << n;
                ++abertas;
            } else if (fase > 0.13 && fase < 0.245) {
                EXPECT_NEAR(c.l[n], caso.fechado, 1e-3) << "level " << caso.nivel << " at " << n;
                ++fechadas;
            }
            if (::testing::Test::HasFailure()) return;
        }
        EXPECT_GT(abertas, 0);
        EXPECT_GT(fechadas, 0);
        ins.configurar(config("trans", 0.5, 120, caso.nivel, false));
        tocar(0.1);
    }
}

TEST_F(BeatInsertTest, PitchShiftsByOctavesAndLevelZeroLeavesTheSound) {
    struct Caso {
        double pct, nivel, esperado;  // Hz, for a 440 Hz input
    };
    seno(440, 0.5);
    for (const Caso caso : {Caso{100, 1, 880}, Caso{-50, 1, 220}, Caso{100, 0, 440}}) {
        ConfiguracaoBeat e = config("pitch", 1, 128, caso.nivel);
        e.pct = caso.pct;
        ins.configurar(e);
        const std::int64_t inicio = ctx.framesRendered();
        const Captura c = tocar(1.5);
        // The taps' phases meet anew at each crossfade, which moves the tone by
        // less than the sawtooth's rate (|1 − r| / J) from the octave.
        const double hz = teste::cruzamentos(c.l, amostra(0.4), c.l.size()) / (1.5 - 0.4);
        const double folga = caso.nivel == 0 ? 1 : std::fabs(caso.pct / 100) / 0.06;
        EXPECT_NEAR(hz, caso.esperado, folga) << caso.pct << "% at level " << caso.nivel;
        const std::vector<float> fim(c.l.begin() + static_cast<std::ptrdiff_t>(amostra(0.4)), c.l.end());
        if (caso.nivel == 0) {
            // Untouched, sample for sample.
            double diferenca = 0;
            for (std::size_t n = amostra(0.4); n < c.l.size(); ++n)
                diferenca = std::max(
                    diferenca, std::fabs(static_cast<double>(c.l[n] - sinal(inicio + static_cast<std::int64_t>(n)))));
            EXPECT_LT(diferenca, 1e-4);
        } else {
            // Nothing of the original pitch is left, yet the level holds.
            EXPECT_LT(amplitudeHann(fim, 440), 0.02) << caso.pct;
            EXPECT_GT(rms(fim, 0, fim.size()), 0.25) << caso.pct;
        }
        if (caso.pct == 100 && caso.nivel == 1) {
            EXPECT_NEAR(ins.pitch.serra.frequency.value(), 1 / 0.06, 1e-3);  // 16.7 Hz
            EXPECT_FLOAT_EQ(ins.pitch.sinal.gain.value(), -1);
        }
    }
}

TEST_F(BeatInsertTest, VinylBrakeStopsWithinTheStepAndStaysSilentUntilOff) {
    seno(440, 0.5);
    tocar(0.05);
    ins.configurar(config("vinylbrake", 1, 120));  // 0.5 s
    Captura c = tocar(2.0);
    EXPECT_GT(rms(c.l, 0, amostra(0.1)), 0.2);
    EXPECT_LT(pico(c.l, amostra(0.51), c.l.size()), 1e-3);
    EXPECT_LT(pico(c.r, amostra(0.51), c.r.size()), 1e-3);
    ins.configurar(config("vinylbrake", 1, 120, 1, false));
    c = tocar(0.3);
    EXPECT_NEAR(rms(c.l, amostra(0.05), c.l.size()), 0.5 / std::sqrt(2.0), 0.01);
}

TEST_F(BeatInsertTest, RollRepeatsItsCaptureAndLevelChangesOnlyTheMix) {
    // Three slow sines: smooth enough for the loop's fractional delay, and
    // never the same within a step, so a repeat cannot pass for the live sound.
    const auto x = [](double t) {
        return 0.3 * std::sin(2 * std::numbers::pi * 173 * t) + 0.2 * std::sin(2 * std::numbers::pi * 311 * t + 1) +
               0.1 * std::sin(2 * std::numbers::pi * 97 * t);
    };
    sinal = [&](std::int64_t n) { return static_cast<float>(x(static_cast<double>(n) / kFs)); };
    tocar(0.05);

    // What should sound at frame k: the live sound until the capture ends, then
    // the capture (recorded from f0, one step of Tf frames) repeating, each pass
    // 0.999 of the one before, over the live sound at 1 − level.
    struct Captacao {
        double f0, Tf, nivel;
    };
    const auto conferir = [&](const Captura& c, std::int64_t inicio, std::size_t de, const Captacao& cap) {
        double pior = 0;
        for (std::size_t i = de; i < c.l.size(); ++i) {
            const double k = static_cast<double>(inicio) + static_cast<double>(i);
            const double rel = (k - cap.f0) / cap.Tf;
            const double m = std::floor(rel);
            if (rel < 0) continue;                                      // the 5 ms before the capture starts
            if (std::min(rel - m, m + 1 - rel) * cap.Tf < 3) continue;  // at a seam of the loop
            const double t = k / kFs;
            const double esperado =
                m < 1 ? x(t) : cap.nivel * std::pow(0.999, m - 1) * x(t - m * cap.Tf / kFs) + (1 - cap.nivel) * x(t);
            pior = std::max(pior, std::fabs(c.l[i] - esperado));
        }
        return pior;
    };
    // The capture starts 5 ms after the change, at the first frame from then.
    const auto captacao = [&](double beats, double nivel) {
        return Captacao{std::ceil((ctx.currentTime() + 0.005) * kFs), 60.0 / 128 * beats * kFs, nivel};
    };

    // Rolling on "1/2" first, so that the insert's gates have opened.
    ins.configurar(config("roll", 0.5, 128, 1));
    tocar(0.4);
    Captacao cap = captacao(0.25, 1);  // 0.117 s
    ins.configurar(config("roll", 0.25, 128, 1));
    std::int64_t inicio = ctx.framesRendered();
    Captura c = tocar(0.8);
    EXPECT_NEAR(cap.Tf / kFs, 0.1171875, 1e-9);
    EXPECT_LT(conferir(c, inicio, 0, cap), 2e-3);

    // LEVEL/DEPTH while rolling: the same capture, another mix.
    ConfiguracaoBeat metade = config("roll", 0.25, 128, 0.5);
    metade.reiniciar = false;
    ins.configurar(metade);
    cap.nivel = 0.5;
    inicio = ctx.framesRendered();
    c = tocar(0.5);
    EXPECT_LT(conferir(c, inicio, amostra(0.06), cap), 2e-3);

    // Another step records again.
    cap = captacao(0.125, 0.5);
    ins.configurar(config("roll", 0.125, 128, 0.5));
    inicio = ctx.framesRendered();
    c = tocar(0.5);
    EXPECT_LT(conferir(c, inicio, 0, cap), 2e-3);

    // OFF: the live sound again.
    ins.configurar(config("roll", 0.125, 128, 0.5, false));
    inicio = ctx.framesRendered();
    c = tocar(0.2);
    EXPECT_LT(conferir(c, inicio, amostra(0.05), Captacao{1e12, 1, 0}), 1e-3);
}

TEST_F(BeatInsertTest, StepIsHeldBetween20MillisecondsAnd16Seconds) {
    struct Caso {
        double T, usado;
    };
    for (const Caso caso : {Caso{0.001, 0.02}, Caso{30, 16}, Caso{0.3, 0.3}}) {
        ConfiguracaoBeat e = config("spiral", 1);
        e.T = caso.T;
        ins.configurar(e);
        tocar(1.0);
        EXPECT_NEAR(ins.spiral.atraso.delayTime.value(), caso.usado, 1e-4) << caso.T;
        EXPECT_NEAR(ins.pingpong.atrasoA.delayTime.value(), caso.usado, 1e-4) << caso.T;
        EXPECT_NEAR(ins.filtro.onda.lfo.frequency.value(), 1 / caso.usado, 1e-3 / caso.usado) << caso.T;
    }
    // Heard: the shortest spiral repeats a click 20 ms later.
    ConfiguracaoBeat e = config("spiral", 1);
    e.T = 0.001;
    ins.configurar(e);
    tocar(0.6);
    clique();
    const Captura c = tocar(0.05);
    EXPECT_NEAR(static_cast<double>(posicaoDoPico(c.l, 10, c.l.size())), 0.02 * kFs, 3);

    ConfiguracaoBeat roll = config("roll", 1);
    roll.T = 40;
    ins.configurar(roll);
    EXPECT_DOUBLE_EQ(ins.roll.periodo(), 16);
}

TEST_F(BeatInsertTest, FxFrequencyBands) {
    // A low and a high tone: 100 Hz sits in LOW, 8 kHz in HI.
    sinal = [](std::int64_t n) {
        const double t = static_cast<double>(n) / kFs;
        return static_cast<float>(0.3 * std::sin(2 * std::numbers::pi * 100 * t) +
                                  0.3 * std::sin(2 * std::numbers::pi * 8000 * t));
    };
    const auto janelas = [](const Captura& c, double hz, double largura) {
        std::vector<double> a;
        for (std::size_t de = 0; de + amostra(largura) <= c.l.size(); de += amostra(largura)) {
            const std::vector<float> w(c.l.begin() + static_cast<std::ptrdiff_t>(de),
                                       c.l.begin() + static_cast<std::ptrdiff_t>(de + amostra(largura)));
            a.push_back(amplitudeHann(w, hz));
        }
        return a;
    };
    const auto faixa = [](const std::vector<double>& a) {
        return std::pair{*std::min_element(a.begin(), a.end()), *std::max_element(a.begin(), a.end())};
    };

    // Only HI on FILTER: the lows pass dry while the highs are swept.
    ConfiguracaoBeat e = config("filter", 4);  // one sweep in 1.875 s
    e.bandas = {false, false, true};
    ins.configurar(e);
    tocar(0.2);
    Captura c = tocar(1.9);
    auto [graveMin, graveMax] = faixa(janelas(c, 100, 0.1));
    EXPECT_GT(graveMin, 0.25);
    EXPECT_LT(graveMax, 0.35);
    auto [agudoMin, agudoMax] = faixa(janelas(c, 8000, 0.1));
    EXPECT_LT(agudoMin, 0.05);
    EXPECT_GT(agudoMax, 0.2);

    // No band lit: an adding effect adds nothing at all (once the single
    // repeat of what slipped in while the gains moved has passed).
    e = config("delay", 1);
    e.bandas = {false, false, false};
    ins.configurar(e);
    tocar(1.0);
    const std::int64_t inicio = ctx.framesRendered();
    c = tocar(1.0);
    double diferenca = 0;
    for (std::size_t n = 0; n < c.l.size(); ++n)
        diferenca =
            std::max(diferenca, std::fabs(static_cast<double>(c.l[n] - sinal(inicio + static_cast<std::int64_t>(n)))));
    EXPECT_LT(diferenca, 1e-6);

    // No band lit: a replacing effect lets the whole signal through the three
    // band filters, never gated.
    e = config("trans", 0.5, 120);
    e.bandas = {false, false, false};
    ins.configurar(e);
    tocar(0.2);
    c = tocar(1.0);
    for (double hz : {100.0, 8000.0}) {
        auto [menor, maior] = faixa(janelas(c, hz, 0.0625));
        EXPECT_GT(menor, 0.24) << hz;
        EXPECT_LT(maior, 0.36) << hz;
        EXPECT_LT(maior - menor, 0.01) << hz;
    }
}

TEST_F(BeatInsertTest, AudioThreadNeitherAllocatesFreesNorLocksOnAnyEffect) {
    sinal = [](std::int64_t n) { return 0.4f * ruido(n); };
    teste::zerarContagem();
    const char* efeitos[] = {"delay",   "echo",   "pingpong", "spiral",   "reverb", "trans",      "filter",
                             "flanger", "phaser", "pitch",    "sliproll", "roll",   "vinylbrake", "helix"};
    int k = 0;
    for (const char* efeito : efeitos) {
        ConfiguracaoBeat e = config(efeito, k % 2 ? 0.5 : 2, 100 + k, 0.3 + 0.05 * k);
        e.bandas = {k % 3 != 0, true, k % 4 != 1};
        ins.configurar(e);
        rodar(0.2);
        e.reiniciar = false;
        e.nivel = 0.8;
        ins.configurar(e);  // a change while it runs
        rodar(0.1);
        e.on = false;
        e.reiniciar = true;
        ins.configurar(e);
        rodar(0.2);
        ++k;
    }
    EXPECT_EQ(ctx.droppedCommands(), 0u);
    if (!teste::guardaAtiva()) GTEST_SKIP() << "sanitizer build: the guard is off";
    const auto contado = teste::contagem();
    EXPECT_EQ(contado.alocacoes, 0u);
    EXPECT_EQ(contado.liberacoes, 0u);
    EXPECT_EQ(contado.travas, 0u);
}

}  // namespace
}  // namespace zunda::engine::djm
