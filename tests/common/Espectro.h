#pragma once
// Measurements of how clean a low end is and how sharp an attack is, on
// rendered audio: a narrow-band spectrum read with a Blackman-Harris window,
// the purity of one tone among its neighbours, and the rise time of onsets.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>
#include <vector>

namespace zunda::testing {

// |X(f)| of x[de, de + n) under a 4-term Blackman-Harris window (side lobes
// below -92 dB), for f from `de_hz` to `ate_hz` in steps of `passo_hz`.
inline std::vector<double> espectroEstreito(const std::vector<float>& x, std::size_t de, std::size_t n, double sr,
                                            double de_hz, double ate_hz, double passo_hz) {
    std::vector<double> w(n);
    const double pi2 = 2 * std::numbers::pi;
    for (std::size_t i = 0; i < n; ++i) {
        const double t = pi2 * static_cast<double>(i) / static_cast<double>(n - 1);
        w[i] = 0.35875 - 0.48829 * std::cos(t) + 0.14128 * std::cos(2 * t) - 0.01168 * std::cos(3 * t);
    }
    std::vector<double> mag;
    for (double f = de_hz; f <= ate_hz + 1e-9; f += passo_hz) {
        // A rotating phasor instead of a sine and cosine per sample.
        const double d = pi2 * f / sr;
        const double cr = std::cos(d), ci = std::sin(d);
        double pr = 1, pi = 0, re = 0, im = 0;
        for (std::size_t i = 0; i < n; ++i) {
            const double v = w[i] * x[de + i];
            re += v * pr;
            im -= v * pi;
            const double nr = pr * cr - pi * ci;
            pi = pr * ci + pi * cr;
            pr = nr;
        }
        mag.push_back(std::hypot(re, im));
    }
    return mag;
}

// How far (dB) every other component between `de_hz` and `ate_hz` stays below
// the strongest one: the band's spectrum over x[de, de + n) at 0.1 Hz steps,
// leaving out the strongest one's main lobe (±1 Hz; the window's lobe is
// ±4 / seconds wide). `achado` receives the strongest one's frequency.
inline double purezaDoTom(const std::vector<float>& x, std::size_t de, std::size_t n, double sr, double de_hz,
                          double ate_hz, double* achado = nullptr) {
    constexpr double kPasso = 0.1;
    const auto mag = espectroEstreito(x, de, n, sr, de_hz, ate_hz, kPasso);
    const auto topo = static_cast<std::size_t>(std::max_element(mag.begin(), mag.end()) - mag.begin());
    const double fTopo = de_hz + kPasso * static_cast<double>(topo);
    if (achado) *achado = fTopo;
    double outro = 1e-30;
    for (std::size_t i = 0; i < mag.size(); ++i) {
        const double f = de_hz + kPasso * static_cast<double>(i);
        if (std::fabs(f - fTopo) > 1.0) outro = std::max(outro, mag[i]);
    }
    return 20 * std::log10(mag[topo] / outro);
}

// The rise time (ms) of an attack expected near frame `perto`: the signal's
// RMS over 1 ms, from 10 % to 90 % of its largest value within the 60 ms
// that start 20 ms before `perto`.
inline double tempoDeSubida(const std::vector<float>& x, std::size_t perto, double sr) {
    const auto m = static_cast<std::size_t>(sr / 1000);
    const auto antes = static_cast<std::size_t>(0.020 * sr);
    const std::size_t de = perto > antes ? perto - antes : 0;
    const std::size_t ate = std::min(x.size(), de + static_cast<std::size_t>(0.060 * sr));
    std::vector<double> env;
    double s = 0;
    for (std::size_t i = de; i < ate; ++i) {
        s += static_cast<double>(x[i]) * x[i];
        if (i >= de + m) s -= static_cast<double>(x[i - m]) * x[i - m];
        env.push_back(std::sqrt(std::max(0.0, s) / static_cast<double>(m)));
    }
    const double topo = *std::max_element(env.begin(), env.end());
    std::size_t i10 = 0;
    while (env[i10] < 0.1 * topo)
        ++i10;
    std::size_t i90 = i10;
    while (env[i90] < 0.9 * topo)
        ++i90;
    return 1000.0 * static_cast<double>(i90 - i10) / sr;
}

}  // namespace zunda::testing
