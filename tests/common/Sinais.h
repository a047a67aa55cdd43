#pragma once
// Test signals with known properties: sines, chords, click tracks and grooves
// at a known tempo and first beat. Deterministic (fixed seeds).

#include <cmath>
#include <complex>
#include <cstdint>
#include <numbers>
#include <random>
#include <vector>

namespace zunda::testing {

inline std::vector<float> seno(double freq, double segundos, double sr, double amplitude = 0.5) {
    std::vector<float> x(static_cast<std::size_t>(segundos * sr));
    for (std::size_t i = 0; i < x.size(); ++i)
        x[i] = static_cast<float>(amplitude * std::sin(2 * std::numbers::pi * freq * static_cast<double>(i) / sr));
    return x;
}

inline double frequenciaDaNota(int midi) {
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

// Adds a tone with a few decaying harmonics (a plucked or piano-like note) at `inicio` seconds.
inline void somarNota(std::vector<float>& x, double sr, int midi, double inicio, double duracao, double amplitude) {
    const double f0 = frequenciaDaNota(midi);
    const auto a = static_cast<std::size_t>(inicio * sr);
    const auto n = static_cast<std::size_t>(duracao * sr);
    static constexpr double kHarmonicos[] = {1.0, 0.5, 0.3, 0.2, 0.12, 0.08};
    // Each harmonic as a rotating phasor: a complex multiply per sample instead of a sine.
    std::complex<double> fasor[6], passo[6];
    for (int h = 0; h < 6; ++h) {
        fasor[h] = 1.0;
        passo[h] = std::polar(1.0, 2 * std::numbers::pi * f0 * (h + 1) / sr);
    }
    const double decaimento = std::exp(-1.5 / sr);
    double env = 1;
    for (std::size_t i = 0; i < n && a + i < x.size(); ++i) {
        const double t = static_cast<double>(i) / sr;
        double v = 0;
        for (int h = 0; h < 6; ++h) {
            if (f0 * (h + 1) < sr / 2) v += kHarmonicos[h] * fasor[h].imag();
            fasor[h] *= passo[h];
        }
        x[a + i] += static_cast<float>(amplitude * env * std::min(1.0, t / 0.01) * v);
        env *= decaimento;
    }
}

// A cadence in a key, two seconds a chord with a bass note under each: I IV V I
// vi IV V I in major, i iv V i VI III iv i in minor (the V from harmonic minor).
inline std::vector<float> progressao(int tonica, bool menor, double sr, double amplitude = 0.15) {
    static const std::vector<std::vector<int>> kMaior = {{0, 4, 7},   {5, 9, 12}, {7, 11, 14}, {0, 4, 7},
                                                         {9, 12, 16}, {5, 9, 12}, {7, 11, 14}, {0, 4, 7}};
    static const std::vector<std::vector<int>> kMenor = {{0, 3, 7},   {5, 8, 12}, {7, 11, 14}, {0, 3, 7},
                                                         {8, 12, 15}, {3, 7, 10}, {5, 8, 12},  {0, 3, 7}};
    const auto& acordes = menor ? kMenor : kMaior;
    std::vector<float> x(static_cast<std::size_t>(2.0 * static_cast<double>(acordes.size()) * sr));
    const int base = 48 + tonica;
    for (std::size_t c = 0; c < acordes.size(); ++c) {
        const double t = 2.0 * static_cast<double>(c);
        for (int intervalo : acordes[c])
            somarNota(x, sr, base + intervalo, t, 2.0, amplitude);
        somarNota(x, sr, base - 12 + acordes[c][0], t, 2.0, amplitude * 1.3);
    }
    return x;
}

// Adds f(t) for `dur` seconds from `t0` (t in seconds from the event's start).
template <typename F>
void somarEvento(std::vector<float>& x, double sr, double t0, double dur, F&& f) {
    if (t0 < 0) return;
    const auto a = static_cast<std::size_t>(std::llround(t0 * sr));
    const auto n = static_cast<std::size_t>(dur * sr);
    for (std::size_t i = 0; i < n && a + i < x.size(); ++i)
        x[a + i] += static_cast<float>(f(static_cast<double>(i) / sr));
}

// A short click (a decaying noise burst and a 60 Hz thump) on every beat.
inline std::vector<float> clickTrack(double bpm, double segundos, double sr, double primeiroSeg = 0.0) {
    std::vector<float> x(static_cast<std::size_t>(segundos * sr));
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> ruido(-1.0, 1.0);
    const double periodo = 60.0 / bpm;
    for (int k = 0; (primeiroSeg + k * periodo) * sr < static_cast<double>(x.size()); ++k) {
        somarEvento(x, sr, primeiroSeg + k * periodo, 0.03, [&](double t) {
            return std::exp(-t / 0.006) * (0.5 * ruido(rng) + 0.5 * std::sin(2 * std::numbers::pi * 60 * t));
        });
    }
    return x;
}

// Kick on every beat, closed hat on the off-beats, snare on 2 and 4: what a
// dance track's onsets look like.
inline std::vector<float> groove(double bpm, double segundos, double sr, double primeiroSeg = 0.0) {
    std::vector<float> x(static_cast<std::size_t>(segundos * sr));
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> ruido(-1.0, 1.0);
    const double periodo = 60.0 / bpm;
    for (int k = 0; (primeiroSeg + k * periodo) * sr < static_cast<double>(x.size()); ++k) {
        const double t0 = primeiroSeg + k * periodo;
        somarEvento(x, sr, t0, 0.25, [&](double t) {
            const double f = 50 + 100 * std::exp(-t / 0.03);  // falling pitch
            return 0.7 * std::exp(-t / 0.08) * std::sin(2 * std::numbers::pi * f * t);
        });
        somarEvento(x, sr, t0 + periodo / 2, 0.05, [&](double t) { return 0.25 * std::exp(-t / 0.01) * ruido(rng); });
        if (k % 2 == 1) {
            somarEvento(x, sr, t0, 0.15, [&](double t) {
                return 0.3 * std::exp(-t / 0.04) * (ruido(rng) + std::sin(2 * std::numbers::pi * 200 * t));
            });
        }
    }
    return x;
}

}  // namespace zunda::testing
