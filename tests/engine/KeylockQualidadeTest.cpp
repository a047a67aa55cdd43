// Keylock's sound, rendered offline through the transport processor: a bass
// under a bright click stays one tone, kicks keep their attack, the attacks
// stay on the playhead's grid (and so on a synced deck's beats), and the two
// qualities measured side by side.
#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <numbers>

#include "DeckMesa.h"
#include "DeckRender.h"
#include "Espectro.h"

using namespace zunda::testing;
using zunda::engine::KeylockQualidade;
using zunda::engine::OpcoesDoProcessador;

namespace {

constexpr double SR = 44100;
constexpr double kBatida = 22050;  // 120 BPM
constexpr double kPrimeira = 11025;
const double kPi2 = 2 * std::numbers::pi;

// The frame of beat k's attack in the track.
double batida(int k) {
    return kPrimeira + k * kBatida;
}

// Seconds since the last beat at frame i (a large number before the first).
double desdeABatida(std::int64_t i) {
    const double p = (static_cast<double>(i) - kPrimeira) / kBatida;
    return p < 0 ? 1e9 : (p - std::floor(p)) * kBatida / SR;
}

// A 55 Hz bass under a bright click (3 and 7 kHz, 2 ms) on every beat.
std::vector<float> graveComClique(double segundos) {
    return amostras(static_cast<std::int64_t>(segundos * SR), [](std::int64_t i) {
        const double t = desdeABatida(i);
        const double clique =
            0.4 * std::exp(-t / 0.002) * (std::sin(kPi2 * 3000 * t) + 0.5 * std::sin(kPi2 * 7000 * t));
        return 0.5 * std::sin(kPi2 * 55 * static_cast<double>(i) / SR) + clique;
    });
}

// A kick on every beat: a falling sine from about 140 Hz to 50 Hz, attack at once.
double kick(double t) {
    return 0.8 * std::exp(-t / 0.09) * std::sin(kPi2 * (50 * t + 90 * 0.03 * (1 - std::exp(-t / 0.03))));
}

std::vector<float> kicks(double segundos, double grave) {
    return amostras(static_cast<std::int64_t>(segundos * SR), [grave](std::int64_t i) {
        return kick(desdeABatida(i)) + grave * std::sin(kPi2 * 55 * static_cast<double>(i) / SR);
    });
}

std::vector<float> tocar(const std::vector<float>& x, double rate, KeylockQualidade q, double segundos) {
    OpcoesDoProcessador o;
    o.chans = faixa(x);
    o.keylock = true;
    o.keylockQualidade = q;
    o.rate = rate;
    o.play = true;
    ProcessadorDoDeck p(SR, o);
    Toca toca(p);
    return toca.frames(static_cast<std::int64_t>(segundos * SR)).l;
}

// Kicks at `bpm` from `primeira` seconds on, for `segundos`.
std::vector<float> kicksDesde(double bpm, double primeira, double segundos) {
    const double beat = 60.0 / bpm;
    return amostras(static_cast<std::int64_t>(segundos * SR), [=](std::int64_t i) {
        const double t = static_cast<double>(i) / SR - primeira;
        return t < 0 ? 0.0 : kick(std::fmod(t, beat));
    });
}

// Where each kick starts in `y`: the first sample over 0.05 after 0.1 s under it.
std::vector<double> ataques(const std::vector<float>& y) {
    std::vector<double> r;
    std::size_t quieto = 0;
    for (std::size_t i = 0; i < y.size(); ++i) {
        if (std::fabs(y[i]) < 0.05f) {
            ++quieto;
            continue;
        }
        if (quieto >= static_cast<std::size_t>(0.1 * SR)) r.push_back(static_cast<double>(i));
        quieto = 0;
    }
    return r;
}

const char* nome(KeylockQualidade q) {
    return q == KeylockQualidade::Alta ? "alta" : "rapido";
}

}  // namespace

TEST(KeylockQualidade, BassUnderAClickStaysOneToneAtPlusAndMinus8Percent) {
    const auto x = graveComClique(12);
    const auto medir = [](const std::vector<float>& y, double* f) {
        return purezaDoTom(y, static_cast<std::size_t>(2 * SR), static_cast<std::size_t>(6 * SR), SR, 40, 75, f);
    };
    double f = 0;
    const double fonte = medir(x, &f);
    std::cout << "[pureza] fonte: " << fonte << " dB\n";
    for (double rate : {1.08, 0.92}) {
        for (KeylockQualidade q : {KeylockQualidade::Alta, KeylockQualidade::Rapido}) {
            const auto y = tocar(x, rate, q, 9);
            const double pureza = medir(y, &f);
            std::cout << "[pureza] " << nome(q) << " a " << rate << ": " << pureza << " dB, tom em " << f << " Hz\n";
            if (q != KeylockQualidade::Alta) continue;
            EXPECT_NEAR(f, 55, 0.2) << rate << ": the bass keeps its pitch";
            EXPECT_GE(pureza, 40) << rate << ": every other component in 40-75 Hz at least 40 dB down";
        }
    }
}

TEST(KeylockQualidade, KicksKeepTheirAttackAndStayOnTheGrid) {
    const auto x = kicks(10, 0);
    for (double rate : {1.08, 0.92, 1.03}) {
        const auto y = tocar(x, rate, KeylockQualidade::Alta, 7);
        double pior = 0, fora = 0;
        for (int k = 2; batida(k) / rate < 6.5 * SR; ++k) {
            const auto grade = static_cast<std::size_t>(batida(k) / rate);
            pior = std::max(pior, std::fabs(tempoDeSubida(y, grade, SR) -
                                            tempoDeSubida(x, static_cast<std::size_t>(batida(k)), SR)));
            // Where the attack starts (10 % of its peak) against where the grid puts it.
            const std::size_t de = grade - static_cast<std::size_t>(0.02 * SR);
            const double topo = pico(y, de, de + static_cast<std::size_t>(0.06 * SR));
            std::size_t i = de;
            while (std::fabs(double(y[i])) < 0.1 * topo)
                ++i;
            fora = std::max(fora, std::fabs(static_cast<double>(i) - batida(k) / rate) / SR * 1000);
        }
        std::cout << "[ataque] a " << rate << ": subida difere até " << pior << " ms, fora da grade até " << fora
                  << " ms\n";
        EXPECT_LE(pior, 2.0) << rate << ": rise time within 2 ms of the source's";
        EXPECT_LE(fora, 2.0) << rate << ": the attack stays on the grid";
    }
}

TEST(KeylockQualidade, ABassUnderKicksStaysAsSteadyAsTheSources) {
    const auto x = kicks(12, 0.25);
    const auto medir = [](const std::vector<float>& y, double* f) {
        return purezaDoTom(y, static_cast<std::size_t>(2 * SR), static_cast<std::size_t>(6 * SR), SR, 40, 75, f);
    };
    double f = 0;
    const double fonte = medir(x, &f);
    for (double rate : {1.08, 0.92}) {
        for (KeylockQualidade q : {KeylockQualidade::Alta, KeylockQualidade::Rapido}) {
            const double pureza = medir(tocar(x, rate, q, 9), &f);
            std::cout << "[kick e grave] fonte " << fonte << " dB; " << nome(q) << " a " << rate << ": " << pureza
                      << " dB, tom em " << f << " Hz\n";
            if (q != KeylockQualidade::Alta) continue;
            // The kicks' own lines sit 2 Hz apart around the bass, so the tone is
            // found within their spacing.
            EXPECT_NEAR(f, 55, 0.5) << rate;
            EXPECT_GE(pureza, fonte - 3) << rate;
        }
    }
}

// SYNC matches a keylocked deck to a plain one by the playheads; the sound
// must follow them, or the kicks of the two decks flam by the stretch's delay.
// The fast quality is measured beside it.
TEST(KeylockQualidade, ASyncedKeylockedDeckHitsItsKicksWithThePlainDeck) {
    struct Caso {
        double bpmA, bpmB;
        KeylockQualidade q;
    };
    for (const Caso c : {Caso{124, 128, KeylockQualidade::Alta}, Caso{132, 128, KeylockQualidade::Alta},
                         Caso{124, 128, KeylockQualidade::Rapido}}) {
        Mesa m;
        Mesa::carregar(m.a, 44100 * 30, c.bpmA, 0.05 * SR, true, kicksDesde(c.bpmA, 0.05, 30));
        Mesa::carregar(m.b, 44100 * 30, c.bpmB, 0.1 * SR, true, kicksDesde(c.bpmB, 0.1, 30));
        m.a.setKeylock(true);
        m.a.setKeylockQualidade(c.q);
        m.a.jump(3.3 * SR, false);
        m.b.jump(7.7 * SR, false);
        m.a.play();
        m.b.play();
        m.quanta(40);
        m.a.syncTo(m.b);
        m.quanta(400);  // the jump of the sync settles
        std::vector<float> a, b;
        for (int i = 0; i < 1400; ++i) {  // about 4 s
            m.ctx.beginQuantum();
            const zunda::engine::Quantum q{m.ctx.quantumFrame(), m.ctx.quantumTime(), m.ctx.sampleRate()};
            const auto& sa = m.a.out.render(q);
            const auto& sb = m.b.out.render(q);
            a.insert(a.end(), sa.channel(0), sa.channel(0) + zunda::engine::kQuantumFrames);
            b.insert(b.end(), sb.channel(0), sb.channel(0) + zunda::engine::kQuantumFrames);
            m.ctx.endQuantum();
        }
        const auto ka = ataques(a), kb = ataques(b);
        ASSERT_GE(kb.size(), 7u) << c.bpmA;
        double pior = 0;
        for (double k : kb) {
            double perto = 1e9;
            for (double j : ka)
                perto = std::min(perto, std::fabs(j - k));
            pior = std::max(pior, perto / SR * 1000);
        }
        std::cout << "[sync] " << nome(c.q) << " " << c.bpmA << " em " << c.bpmB << ": kicks a até " << pior << " ms\n";
        if (c.q != KeylockQualidade::Alta) continue;  // WSOLA's search places grains up to 6 ms off
        EXPECT_LE(pior, 2.0) << c.bpmA << " synced to " << c.bpmB;
        EXPECT_NEAR(static_cast<double>(ka.size()), static_cast<double>(kb.size()), 1) << "one kick per beat";
    }
}
