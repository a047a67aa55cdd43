#include "analysis/OndasCdj.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "analysis/Numeros.h"
#include "analysis/OndasCdjEmBlocos.h"

namespace zunda::analysis {

namespace {

constexpr int kTopo = OndasCdj::kMaxPrev1200;

std::uint8_t u8(int v) {
    return static_cast<std::uint8_t>(std::clamp(v, 0, 255));
}

// Detail points [p0, p1) of preview column c out of n: a short track repeats points.
std::pair<std::size_t, std::size_t> faixaDaColuna(std::size_t c, std::size_t n, std::size_t d) {
    const auto p0 = static_cast<std::size_t>(std::floor(static_cast<double>(c) * static_cast<double>(d) / n));
    const auto fim = static_cast<std::size_t>(std::floor(static_cast<double>(c + 1) * static_cast<double>(d) / n));
    return {p0, std::min(d, std::max(p0 + 1, fim))};
}

}  // namespace

OndasCdj ondasCdj(std::span<const float> x, double sr) {
    OndasCdjEmBlocos o(sr, x.size());
    o.amostras(x);
    return o.resultado();
}

OndasCdjEmBlocos::OndasCdjEmBlocos(double sr, std::size_t quadros)
    : L_(quadros),
      D_(static_cast<std::size_t>(std::max(1.0, sr > 0 ? std::floor(static_cast<double>(quadros) / sr * 150) : 0.0))),
      aGrave_(1 - std::exp(-2 * std::numbers::pi * 200 / sr)),
      aAgudo_(1 - std::exp(-2 * std::numbers::pi * 3000 / sr)),
      aMetade_(1 - std::exp(-2 * std::numbers::pi * 10000 / sr)) {
    pontos_.reserve(D_);
    fim_ = fimDoPonto(0);
    if (fim_ == 0) fecharPontos();
}

// Point p covers samples floor(p L / D) up to min(L, floor((p + 1) L / D)).
std::size_t OndasCdjEmBlocos::fimDoPonto(std::size_t p) const {
    const double Ld = static_cast<double>(L_), Dd = static_cast<double>(D_);
    return std::min(L_, static_cast<std::size_t>(std::floor(static_cast<double>(p + 1) * Ld / Dd)));
}

// Closes the open point, and the empty ones after it.
void OndasCdjEmBlocos::fecharPontos() {
    while (pontos_.size() < D_ && i_ == fim_) {
        const double n = static_cast<double>(fim_ > inicio_ ? fim_ - inicio_ : 1);
        Ponto pt;
        pt.pico = static_cast<float>(pico_);
        pt.grave = std::sqrt(sg_ / n);
        pt.medio = std::sqrt(sm_ / n);
        pt.agudo = std::sqrt(sa_ / n);
        pt.metade = std::sqrt(sb_ / n);
        double soma = pt.grave + pt.medio + pt.agudo;
        if (soma == 0) soma = 1e-9;
        pt.brilho = u8(arredondarInt(pt.agudo / soma * 7));
        maxP_ = std::max(maxP_, pico_);
        maxG_ = std::max(maxG_, pt.grave);
        maxM_ = std::max(maxM_, pt.medio);
        maxA_ = std::max(maxA_, pt.agudo);
        maxB_ = std::max({maxB_, pt.grave, pt.medio, pt.agudo, pt.metade});
        pontos_.push_back(pt);
        sg_ = sm_ = sa_ = sb_ = pico_ = 0;
        inicio_ = fim_;
        fim_ = fimDoPonto(pontos_.size());
    }
}

OndasCdj OndasCdjEmBlocos::resultado() {
    // A stream shorter than announced: the points it never reached stay empty.
    while (pontos_.size() < D_) {
        i_ = fim_;
        fecharPontos();
    }
    const std::vector<Ponto>& pontos = pontos_;
    const std::size_t D = D_;
    const double maxP = maxP_, maxB = maxB_;
    OndasCdj o;
    auto altura31 = [maxP](double v) { return u8(arredondarInt(v / maxP * 31)); };
    auto cor7 = [](double v, double max) { return u8(arredondarInt(v / max * 7)); };
    auto banda = [maxB](double v) { return u8(std::min(kTopo, arredondarInt(std::sqrt(v / maxB) * kTopo))); };
    auto parcela = [](double v) { return u8(std::min(kTopo, arredondarInt(v * kTopo))); };

    o.detalhe.h.resize(D);
    o.detalhe.w.resize(D);
    o.cor.resize(D);
    for (std::size_t p = 0; p < D; ++p) {
        const Ponto& pt = pontos[p];
        o.detalhe.h[p] = altura31(pt.pico);
        o.detalhe.w[p] = u8(pt.brilho);
        o.cor[p] = {cor7(pt.grave, maxG_), cor7(pt.medio, maxM_), cor7(pt.agudo, maxA_), altura31(pt.pico)};
    }

    // n columns: height = largest peak / maxP × escala, brightness = mean of the points'.
    auto preview = [&](std::size_t n, double escala, std::vector<std::uint8_t>& h, std::vector<std::uint8_t>* w) {
        h.resize(n);
        if (w) w->resize(n);
        for (std::size_t c = 0; c < n; ++c) {
            const auto [p0, p1] = faixaDaColuna(c, n, D);
            double maior = 0, somaBrilho = 0;
            for (std::size_t p = p0; p < p1; ++p) {
                maior = std::max(maior, static_cast<double>(pontos[p].pico));
                somaBrilho += pontos[p].brilho;
            }
            h[c] = u8(arredondarInt(maior / maxP * escala));
            if (w) (*w)[c] = u8(arredondarInt(somaBrilho / static_cast<double>(p1 - p0)));
        }
    };
    preview(400, 31, o.prev400.h, &o.prev400.w);
    preview(100, 15, o.prev100.h, nullptr);
    o.prev1200.resize(1200);
    for (std::size_t c = 0; c < 1200; ++c) {
        const auto [p0, p1] = faixaDaColuna(c, 1200, D);
        double l = 0, m = 0, a = 0, b = 0, somaParcela = 0, maiorParcela = 0;
        for (std::size_t p = p0; p < p1; ++p) {
            const Ponto& pt = pontos[p];
            l = std::max(l, pt.grave);
            m = std::max(m, pt.medio);
            a = std::max(a, pt.agudo);
            b = std::max(b, pt.metade);
            const double soma = pt.grave + pt.medio + pt.agudo;
            const double agudos = soma > 0 ? pt.agudo / soma : 0;
            somaParcela += agudos;
            maiorParcela = std::max(maiorParcela, agudos);
        }
        o.prev1200[c] = {parcela(somaParcela / static_cast<double>(p1 - p0)),
                         parcela(maiorParcela),
                         banda(b),
                         banda(l),
                         banda(m),
                         banda(a)};
    }
    return o;
}

}  // namespace zunda::analysis
