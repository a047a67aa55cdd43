#pragma once
// Tracks whose beats start at known instants, for checking that the grid sits
// on the attack: led by a kick, by a bass line, by pads with a soft attack, or
// a kick after some silence. Deterministic (fixed seeds).

#include <cmath>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "Sinais.h"

namespace zunda::testing {

enum class Conducao { Bumbo, Baixo, Pad, Silencio };

inline std::string nomeDe(Conducao c) {
    switch (c) {
        case Conducao::Bumbo:
            return "bumbo";
        case Conducao::Baixo:
            return "baixo";
        case Conducao::Pad:
            return "pad";
        case Conducao::Silencio:
            return "silencio";
    }
    return "?";
}

// Beat k starts at primeiroSeg + k * 60 / bpm (after `silencio` seconds of nothing for Conducao::Silencio).
inline std::vector<float> conduzida(Conducao c, double bpm, double segundos, double sr, double primeiroSeg,
                                    double silencio = 3.27) {
    std::vector<float> x(static_cast<std::size_t>(segundos * sr));
    std::mt19937 rng(23);
    std::uniform_real_distribution<double> ruido(-1.0, 1.0);
    const double periodo = 60.0 / bpm;
    const double pi2 = 2 * std::numbers::pi;
    for (int k = 0; (primeiroSeg + k * periodo) * sr < static_cast<double>(x.size()); ++k) {
        const double t0 = primeiroSeg + k * periodo;
        switch (c) {
            case Conducao::Silencio:
                if (t0 < silencio) break;
                [[fallthrough]];
            case Conducao::Bumbo:
                // A kick with a falling pitch (2 ms attack), a closed hat on the off-beat.
                somarEvento(x, sr, t0, 0.25, [&](double t) {
                    const double f = 50 + 100 * std::exp(-t / 0.03);
                    return 0.7 * std::min(1.0, t / 0.002) * std::exp(-t / 0.08) * std::sin(pi2 * f * t);
                });
                somarEvento(x, sr, t0 + periodo / 2, 0.05,
                            [&](double t) { return 0.2 * std::exp(-t / 0.01) * ruido(rng); });
                break;
            case Conducao::Baixo: {
                // A plucked bass line (10 ms attack) walking over four notes, quiet hats between.
                const double f0 = frequenciaDaNota(36 + (k % 4 == 3 ? 7 : k % 4 == 2 ? 3 : 0));
                somarEvento(x, sr, t0, periodo * 0.9, [&](double t) {
                    const double env = std::min(1.0, t / 0.010) * std::exp(-t / 0.15);
                    return 0.5 * env * (std::sin(pi2 * f0 * t) + 0.4 * std::sin(pi2 * 2 * f0 * t));
                });
                somarEvento(x, sr, t0 + periodo / 2, 0.04,
                            [&](double t) { return 0.08 * std::exp(-t / 0.008) * ruido(rng); });
                break;
            }
            case Conducao::Pad:
                // A minor chord swelling in over 30 ms on every beat and fading before the next.
                for (int nota : {57, 60, 64}) {
                    const double f = frequenciaDaNota(nota);
                    somarEvento(x, sr, t0, periodo * 0.8, [&](double t) {
                        const double env = std::min(1.0, t / 0.030) * std::exp(-t / 0.2);
                        return 0.2 * env * (std::sin(pi2 * f * t) + 0.3 * std::sin(pi2 * 2 * f * t));
                    });
                }
                break;
        }
    }
    return x;
}

}  // namespace zunda::testing
