// The DJM's BEAT FX insert rendered offline: tails after OFF and on a change
// of engine, the trans gate's timing, the pitch shifter's octaves, the brake,
// the roll's capture and repeats, the step's limits and the FX FREQUENCY bands.
#include <gtest/gtest.h>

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

constexpr double kFs = kSampleRate;

std::size_t amostra(double segundos) {
    return static_cast<std::size_t>(std::lround(segundos * kFs));
}

double rms(const std::vector<float>& x, std::size_t de, std::size_t ate) {
    double s = 0;
    for (std::size_t n = de; n < ate; ++n)
        s += static_cast<double>(x[n]) * x[n];
    return std::sqrt(s / static_cast<double>(ate - de));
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
    AudioContext ctx;
    BeatFX fx{ctx};
    BeatInsert ins{ctx, fx};
    AudioBlock entrada, saida;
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
    const Caso casos[] = {{"delay", true},       {"echo", true},    {"pingpong", true},  {"spiral", true},
                          {"reverb", true},      {"trans", false},  {"filter", false},   {"flanger", false},
                          {"phaser", false},     {"pitch", false},  {"sliproll", false}, {"roll", false},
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

}  // namespace
}  // namespace zunda::engine::djm
