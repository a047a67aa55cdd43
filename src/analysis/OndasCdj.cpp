#include "analysis/OndasCdj.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "analysis/Numeros.h"

namespace zunda::analysis {

namespace {

struct Ponto {
    double pico = 0;
    double grave = 0, medio = 0, agudo = 0;  // RMS of each band
    int brilho = 0;                          // 0..7
};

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
    OndasCdj o;
    const std::size_t L = x.size();
    const double Ld = static_cast<double>(L);
    const auto D = static_cast<std::size_t>(std::max(1.0, sr > 0 ? std::floor(Ld / sr * 150) : 0.0));
    std::vector<Ponto> pontos(D);
    const double aGrave = 1 - std::exp(-2 * std::numbers::pi * 200 / sr);
    const double aAgudo = 1 - std::exp(-2 * std::numbers::pi * 3000 / sr);
    double lpGrave = 0, lpAgudo = 0, maxP = 1e-9, maxB = 1e-9;
    const double Dd = static_cast<double>(D);
    for (std::size_t p = 0; p < D; ++p) {
        const auto s = static_cast<std::size_t>(std::floor(static_cast<double>(p) * Ld / Dd));
        const auto e = std::min(L, static_cast<std::size_t>(std::floor(static_cast<double>(p + 1) * Ld / Dd)));
        double pico = 0, sg = 0, sm = 0, sa = 0;
        for (std::size_t i = s; i < e; ++i) {
            const double v = x[i];
            lpGrave += aGrave * (v - lpGrave);
            lpAgudo += aAgudo * (v - lpAgudo);
            const double grave = lpGrave, agudo = v - lpAgudo, medio = v - grave - agudo;
            sg += grave * grave;
            sm += medio * medio;
            sa += agudo * agudo;
            pico = std::max(pico, std::abs(v));
        }
        const double n = static_cast<double>(e > s ? e - s : 1);
        Ponto& pt = pontos[p];
        pt.pico = pico;
        pt.grave = std::sqrt(sg / n);
        pt.medio = std::sqrt(sm / n);
        pt.agudo = std::sqrt(sa / n);
        double soma = pt.grave + pt.medio + pt.agudo;
        if (soma == 0) soma = 1e-9;
        pt.brilho = arredondarInt(pt.agudo / soma * 7);
        maxP = std::max(maxP, pico);
        maxB = std::max({maxB, pt.grave, pt.medio, pt.agudo});
    }
    auto altura31 = [maxP](double v) { return u8(arredondarInt(v / maxP * 31)); };
    auto cor7 = [maxB](double v) { return u8(arredondarInt(v / maxB * 7)); };
    auto banda31 = [maxB](double v) { return u8(std::min(31, arredondarInt(v / maxB * 31))); };

    o.detalhe.h.resize(D);
    o.detalhe.w.resize(D);
    o.cor.resize(D);
    for (std::size_t p = 0; p < D; ++p) {
        const Ponto& pt = pontos[p];
        o.detalhe.h[p] = altura31(pt.pico);
        o.detalhe.w[p] = u8(pt.brilho);
        o.cor[p] = {cor7(pt.grave), cor7(pt.medio), cor7(pt.agudo), altura31(pt.pico)};
    }

    // n columns: height = largest peak / maxP × escala, brightness = mean of the points'.
    auto preview = [&](std::size_t n, double escala, std::vector<std::uint8_t>& h, std::vector<std::uint8_t>* w) {
        h.resize(n);
        if (w) w->resize(n);
        for (std::size_t c = 0; c < n; ++c) {
            const auto [p0, p1] = faixaDaColuna(c, n, D);
            double maior = 0, somaBrilho = 0;
            for (std::size_t p = p0; p < p1; ++p) {
                maior = std::max(maior, pontos[p].pico);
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
        double l = 0, m = 0, a = 0, mx = 0, somaBrilho = 0;
        for (std::size_t p = p0; p < p1; ++p) {
            l = std::max(l, pontos[p].grave);
            m = std::max(m, pontos[p].medio);
            a = std::max(a, pontos[p].agudo);
            mx = std::max(mx, pontos[p].pico);
            somaBrilho += pontos[p].brilho;
        }
        o.prev1200[c] = {u8(arredondarInt(somaBrilho / static_cast<double>(p1 - p0))),
                         banda31((l + m) / 2),
                         banda31(l),
                         banda31(m),
                         banda31(a),
                         altura31(mx)};
    }
    return o;
}

}  // namespace zunda::analysis
