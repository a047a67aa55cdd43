#include "analysis/Compasso.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <vector>

#include "analysis/Ataques.h"
#include "analysis/CromaCurto.h"

namespace zunda::analysis {

namespace {

using Croma = CromaCurto::Croma;

// Mean chroma of the frames whose middle lies in [de, ate) samples.
std::array<double, 12> mediaEntre(const std::vector<Croma>& q, double passo, double de, double ate) {
    std::array<double, 12> m{};
    if (q.empty()) return m;
    const auto n = static_cast<double>(q.size());
    const auto i0 = static_cast<std::size_t>(std::clamp(std::ceil(de / passo - 0.5), 0.0, n));
    const auto i1 = static_cast<std::size_t>(std::clamp(std::ceil(ate / passo - 0.5), 0.0, n));
    for (std::size_t i = i0; i < i1; ++i)
        for (std::size_t c = 0; c < 12; ++c)
            m[c] += q[i][c];
    return m;
}

float perto(const std::vector<float>& banda, double amostra) {
    const auto i = static_cast<long>(std::lround(amostra / Ataques::kHop));
    float v = 0;
    for (long j = i - 1; j <= i + 1; ++j)
        if (j >= 0 && j < static_cast<long>(banda.size())) v = std::max(v, banda[static_cast<std::size_t>(j)]);
    return v;
}

}  // namespace

double inicioDaMusica(std::span<const double> rms, double bloco) {
    if (rms.empty()) return 0;
    std::vector<double> ordenado(rms.begin(), rms.end());
    const std::size_t quarto = ordenado.size() / 4;
    std::nth_element(ordenado.begin(), ordenado.begin() + static_cast<std::ptrdiff_t>(quarto), ordenado.end(),
                     std::greater<>());
    const double limiar = ordenado[quarto] * std::pow(10.0, -30.0 / 20);
    for (std::size_t b = 0; b < rms.size(); ++b)
        if (rms[b] > limiar) return static_cast<double>(b) * bloco;
    return 0;
}

Compasso acharCompasso(const Ataques& ataques, const CromaCurto& croma, double primeiro, double periodo, double inicio,
                       bool metadeDoPulso) {
    Compasso r{primeiro, 0};
    if (!(periodo > 0)) return r;
    const double total = static_cast<double>(ataques.fino().size()) * Ataques::kHopFino;
    // The first line at or after the music's start (a beat may start a hair before the block that shows it).
    const double folga = std::min(0.25 * periodo, 0.06 * ataques.sr());
    const auto kInicio = static_cast<long>(std::max(0.0, std::ceil((inicio - folga - primeiro) / periodo)));
    const auto nBatidas = static_cast<long>(std::floor((total - primeiro) / periodo));
    if (nBatidas - kInicio < 8) {
        r.primeiro = primeiro + static_cast<double>(kInicio) * periodo;
        r.fase = static_cast<int>(kInicio % 4);
        return r;
    }

    // Per line: how much the harmony changes from the four beats before to the
    // four after, the kick and the snare on it.
    const double passo = croma.passo();
    std::vector<double> mudanca, bumbo, caixa;
    for (long k = kInicio; k < nBatidas; ++k) {
        const double b = primeiro + static_cast<double>(k) * periodo;
        const double d = distanciaDeCroma(mediaEntre(croma.agudos(), passo, b - 4 * periodo, b),
                                          mediaEntre(croma.agudos(), passo, b, b + 4 * periodo)) +
                         distanciaDeCroma(mediaEntre(croma.graves(), passo, b - 4 * periodo, b),
                                          mediaEntre(croma.graves(), passo, b, b + 4 * periodo));
        mudanca.push_back(k - 4 >= kInicio && k + 4 <= nBatidas ? d : 0);
        bumbo.push_back(perto(ataques.graves(), b));
        caixa.push_back(perto(ataques.medios(), b));
    }
    auto media = [](const std::vector<double>& v) {
        double s = 0;
        for (double x : v)
            s += x;
        return v.empty() ? 0.0 : s / static_cast<double>(v.size());
    };
    const double mm = media(mudanca), mb = media(bumbo), mc = media(caixa);
    // Each of the three, scaled to its mean, averaged per line of eight.
    std::array<double, 8> h{}, bu{}, ca{};
    std::array<int, 8> n{};
    for (std::size_t i = 0; i < mudanca.size(); ++i) {
        const auto f = static_cast<std::size_t>((static_cast<long>(i) + kInicio) % 8);
        if (mm > 0) h[f] += mudanca[i] / mm;
        if (mb > 0) bu[f] += bumbo[i] / mb;
        if (mc > 0) ca[f] += caixa[i] / mc;
        ++n[f];
    }
    auto de4 = [&](const std::array<double, 8>& v) {
        std::array<double, 4> m{};
        for (std::size_t f = 0; f < 4; ++f)
            m[f] = n[f] + n[f + 4] > 0 ? (v[f] + v[f + 4]) / (n[f] + n[f + 4]) : 0;
        return m;
    };
    const std::array<double, 4> h4 = de4(h), bumbo4 = de4(bu), caixa4 = de4(ca);
    // The snare or clap on 2 and 4 is a backbeat only when those two lines are
    // alike and both stand above the other two; a broken pattern (dembow, a
    // break) puts no snare on the lines, and the band then hears the chords'
    // and the bass's own attacks, which fall on the downbeat.
    bool contratempo = false;
    for (std::size_t g = 0; g < 2; ++g) {
        const double c1 = caixa4[g], c2 = caixa4[g + 2], fora = std::max(caixa4[g + 1], caixa4[(g + 3) % 4]);
        contratempo = contratempo || (std::min(c1, c2) >= 1.3 * fora && std::max(c1, c2) <= 1.25 * std::min(c1, c2));
    }
    std::array<double, 4> nota{};
    for (std::size_t f = 0; f < 4; ++f)
        nota[f] = h4[f] + 0.5 * bumbo4[f] - (contratempo ? 0.5 * caixa4[f] : 0.0);
    // The music's own start is a slight hint of a downbeat, never more than the music says.
    nota[static_cast<std::size_t>(kInicio % 4)] += 0.1;
    auto fase = static_cast<int>(std::max_element(nota.begin(), nota.end()) - nota.begin());
    long k = kInicio;
    while (k % 4 != fase)
        ++k;
    // Four lines are two of the music's bars: the earlier one is a downbeat too.
    if (metadeDoPulso && k - 2 >= kInicio) {
        k -= 2;
        fase = static_cast<int>(k % 4);
    } else if (!metadeDoPulso) {
        // The chords changing on every other grid bar and hardly between: the
        // grid is at twice the music's beat (a slow track shown doubled), and
        // the music's bar is eight lines long, starting where they change.
        const auto aqui = static_cast<std::size_t>(k % 8), ali = (aqui + 4) % 8;
        const double mudaAqui = n[aqui] ? h[aqui] / n[aqui] : 0, mudaAli = n[ali] ? h[ali] / n[ali] : 0;
        if (std::max(mudaAqui, mudaAli) > 0 && 2 * std::min(mudaAqui, mudaAli) <= std::max(mudaAqui, mudaAli)) {
            r.linhas = 8;
            if (mudaAli > mudaAqui) k += 4;
        }
    }
    r.primeiro = primeiro + static_cast<double>(k) * periodo;
    r.fase = fase;
    return r;
}

}  // namespace zunda::analysis
