#include "analysis/Loudness.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <numeric>

namespace zunda::analysis {

namespace {

// -0.691 dB makes a 1 kHz sine read its RMS level (the K-weighting adds that much there).
double lufs(double mediaQuadratica) {
    return -0.691 + 10 * std::log10(mediaQuadratica);
}

}  // namespace

MedidorDeLoudness::MedidorDeLoudness(double taxa, int canais)
    : canais_(std::max(1, std::min(canais, 2))),
      passo_(std::max<std::size_t>(1, static_cast<std::size_t>(std::lround(taxa / 10)))) {
    // BS.1770's filters from their analogue definitions, at any rate (the
    // standard prints them for 48 kHz).
    const double pi = std::numbers::pi;
    {
        const double f0 = 1681.974450955533, g = 3.999843853973347, q = 0.7071752369554196;
        const double k = std::tan(pi * f0 / taxa);
        const double vh = std::pow(10.0, g / 20), vb = std::pow(vh, 0.4996667741545416);
        const double a0 = 1 + k / q + k * k;
        const Biquad b{(vh + vb * k / q + k * k) / a0, 2 * (k * k - vh) / a0, (vh - vb * k / q + k * k) / a0,
                       2 * (k * k - 1) / a0, (1 - k / q + k * k) / a0};
        prefiltro_.assign(static_cast<std::size_t>(canais_), b);
    }
    {
        const double f0 = 38.13547087602444, q = 0.5003270373238773;
        const double k = std::tan(pi * f0 / taxa);
        const double a0 = 1 + k / q + k * k;
        const Biquad b{1, -2, 1, 2 * (k * k - 1) / a0, (1 - k / q + k * k) / a0};
        passaAltas_.assign(static_cast<std::size_t>(canais_), b);
    }
}

void MedidorDeLoudness::bloco(std::span<const float* const> canais, std::size_t n) {
    const auto nc = std::min(canais.size(), static_cast<std::size_t>(canais_));
    // Step by step, the filters' state in locals: kept in members, it would go
    // through memory on every sample. The sums keep their order (channel 0,
    // then 1, sample by sample), so any split into blocks gives the same figure.
    std::size_t i = 0;
    while (i < n) {
        const std::size_t ate = std::min(n, i + (passo_ - noPasso_));
        double soma = somaDoPasso_;
        if (nc == 2) {
            Biquad p0 = prefiltro_[0], p1 = prefiltro_[1], h0 = passaAltas_[0], h1 = passaAltas_[1];
            const float* l = canais[0];
            const float* r = canais[1];
            for (std::size_t k = i; k < ate; ++k) {
                const double y0 = h0(p0(l[k]));
                soma += y0 * y0;
                const double y1 = h1(p1(r[k]));
                soma += y1 * y1;
            }
            prefiltro_[0] = p0, prefiltro_[1] = p1, passaAltas_[0] = h0, passaAltas_[1] = h1;
        } else if (nc == 1) {
            Biquad p0 = prefiltro_[0], h0 = passaAltas_[0];
            const float* l = canais[0];
            for (std::size_t k = i; k < ate; ++k) {
                const double y0 = h0(p0(l[k]));
                soma += y0 * y0;
            }
            prefiltro_[0] = p0, passaAltas_[0] = h0;
        }
        somaDoPasso_ = soma;
        noPasso_ += ate - i;
        i = ate;
        if (noPasso_ < passo_) continue;
        passos_.push_back(somaDoPasso_);
        somaDoPasso_ = 0;
        noPasso_ = 0;
        // A 400 ms block ends with every step from the fourth on.
        if (passos_.size() >= 4) {
            const auto fim = passos_.end();
            blocos_.push_back((fim[-1] + fim[-2] + fim[-3] + fim[-4]) / static_cast<double>(4 * passo_));
        }
    }
}

double MedidorDeLoudness::integrada() const {
    double soma = 0;
    std::size_t n = 0;
    for (double z : blocos_) {
        if (z > 0 && lufs(z) > -70) {
            soma += z;
            ++n;
        }
    }
    if (n == 0) return kSemMedida;
    const double relativo = lufs(soma / static_cast<double>(n)) - 10;
    soma = 0;
    n = 0;
    for (double z : blocos_) {
        if (z > 0 && lufs(z) > -70 && lufs(z) > relativo) {
            soma += z;
            ++n;
        }
    }
    return n == 0 ? kSemMedida : lufs(soma / static_cast<double>(n));
}

double loudnessIntegrada(std::span<const std::vector<float>> canais, double taxa) {
    if (canais.empty()) return MedidorDeLoudness::kSemMedida;
    MedidorDeLoudness m(taxa, static_cast<int>(canais.size()));
    std::vector<const float*> p;
    for (const auto& c : canais)
        p.push_back(c.data());
    m.bloco(p, canais.front().size());
    return m.integrada();
}

}  // namespace zunda::analysis
