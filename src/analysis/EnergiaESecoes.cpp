#include "analysis/EnergiaESecoes.h"

// Energy on a fixed scale, so that a 7 means the same in every track: how loud
// the full parts are, how many attacks per eighth note, how bright, how fast.
// Sections come from the level of 8-bar phrases laid on the beat grid.

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>

#include "analysis/EnergiaEmBlocos.h"
#include "analysis/Numeros.h"

namespace zunda::analysis {

namespace {

double dB(double v) {
    return 20 * std::log10(v + 1e-9);
}
double c01(double v) {
    return std::clamp(v, 0.0, 1.0);
}

}  // namespace

EnergiaESecoes energiaESecoes(std::span<const float> x, double sr, double bpm, double primeiroMs) {
    EnergiaEmBlocos e(sr, x.size());
    e.amostras(x);
    return e.resultado(bpm, primeiroMs, x.size());
}

EnergiaEmBlocos::EnergiaEmBlocos(double sr, std::size_t quadrosPrevistos)
    : sr_(sr),
      bl_(sr > 0 ? static_cast<std::size_t>(std::floor(sr * 0.05)) : 0),
      a_(1 - std::exp(-2 * std::numbers::pi * 4000 / sr)) {
    if (bl_) {
        rms_.reserve(quadrosPrevistos / bl_);
        agudo_.reserve(quadrosPrevistos / bl_);
    }
}

void EnergiaEmBlocos::fecharBloco() {
    rms_.push_back(std::sqrt(s_ / static_cast<double>(bl_)));
    agudo_.push_back(std::sqrt(sa_ / static_cast<double>(bl_)));
    s_ = sa_ = 0;
    k_ = 0;
}

EnergiaESecoes EnergiaEmBlocos::resultado(double bpm, double primeiroMs, std::size_t quadros) const {
    EnergiaESecoes r;
    const double sr = sr_;
    if (!(sr > 0) || !(bpm > 0)) return r;
    const std::size_t nb = rms_.size();
    if (nb == 0) return r;
    const std::vector<double>& rms = rms_;
    const std::vector<double>& agudo = agudo_;

    std::vector<double> ordenado = rms;
    const std::size_t quarto = static_cast<std::size_t>(std::floor(static_cast<double>(nb) * 0.25));
    std::nth_element(ordenado.begin(), ordenado.begin() + static_cast<std::ptrdiff_t>(quarto), ordenado.end(),
                     std::greater<>());
    const double cheio = dB(ordenado[quarto]);

    // Block 1 is compared with silence before it; block 0 is never an attack.
    int ataques = 0;
    double anterior = dB(0);
    for (std::size_t b = 1; b < nb; ++b) {
        const double nivel = dB(rms[b]);
        if (nivel - anterior > 3 && nivel > cheio - 15) ++ataques;
        anterior = nivel;
    }
    const double densidade = ataques / (static_cast<double>(nb) * 0.05) / (bpm / 60 * 2);
    double somaAgudo = 0, somaRms = 0;
    for (std::size_t b = 0; b < nb; ++b) {
        somaAgudo += agudo[b];
        somaRms += rms[b];
    }
    const double brilho = somaAgudo / (somaRms == 0 ? 1 : somaRms);
    const double nota =
        0.4 * c01((cheio + 20) / 14) + 0.3 * c01(densidade) + 0.15 * c01(2.5 * brilho) + 0.15 * c01((bpm - 100) / 40);
    r.energia = std::clamp(arredondarInt(1 + 9 * nota), 1, 10);

    const double frase = 32 * (60 / bpm);
    const double t0 = primeiroMs / 1000;
    const double fim = static_cast<double>(quadros) / sr;
    std::vector<double> inicios, niveis;
    for (double t = t0; t + frase / 2 < fim; t += frase) {
        const double de = std::max(0.0, std::floor(t / 0.05));
        const double ate = std::min(static_cast<double>(nb), std::floor((t + frase) / 0.05));
        double soma = 0;
        std::size_t n = 0;
        for (auto b = static_cast<std::size_t>(de); static_cast<double>(b) < ate; ++b, ++n)
            soma += rms[b] * rms[b];
        inicios.push_back(t);
        niveis.push_back(dB(std::sqrt(soma / static_cast<double>(std::max<std::size_t>(1, n)))));
    }

    r.secoes.push_back({t0 * 1000, "Intro"});
    if (niveis.empty()) return r;
    const double topo = *std::max_element(niveis.begin(), niveis.end());
    for (std::size_t i = 1; i < niveis.size() && r.secoes.size() < 8; ++i) {
        const double d = niveis[i] - niveis[i - 1];
        if (std::abs(d) < 2.5) continue;
        std::string nome;
        if (d < 0)
            nome = (i + 1 == niveis.size() || niveis[i] < topo - 12) ? "Outro" : "Break";
        else
            nome = niveis[i] > topo - 2 ? "Drop" : "Subida";
        r.secoes.push_back({inicios[i] * 1000, std::move(nome)});
    }
    return r;
}

}  // namespace zunda::analysis
