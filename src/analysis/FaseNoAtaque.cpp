#include "analysis/FaseNoAtaque.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace zunda::analysis {

namespace {

// How far from the grid's beat the attack is looked for: the frames' phase is
// late by up to a few tens of milliseconds and a little early at worst; a
// fraction of the period keeps the off-beats out.
constexpr double kAntesSeg = 0.08, kDepoisSeg = 0.06;
constexpr double kAntesDoPeriodo = 0.3, kDepoisDoPeriodo = 0.2;
// A millisecond of smoothing takes the edge off single hops without blurring the attack.
constexpr double kSuaveSeg = 0.001;
// The attack starts where the average beat first rises 5 % of the way from
// the level before it to its peak: low enough for a pad swelling in over tens
// of milliseconds (and for chords whose notes beat against each other on the
// way up), high enough to stay clear of what murmurs between the beats.
constexpr double kLimiar = 0.05;
// The murmur is read from the window's start up to 20 ms before the rise is
// halfway up (a pad's first tens of milliseconds are its attack, not murmur),
// and the attack must rise twice as high as it does.
constexpr double kGuardaSeg = 0.02, kFolga = 2.0;
// A ripple of a bass at 40 Hz and up fits in 12 ms; a crossing more than 9 ms
// before the ripple-free one is a crest (a pad swelling in lags by about half
// the window there, and stays on the fine crossing).
constexpr double kRippleSeg = 0.012, kLongeSeg = 0.009;

// Where the profile first reaches `nivel` going forward from `de` (up to
// `ate`): the crossing between two samples, fractional. -1 when it never does.
double cruzamento(const std::vector<double>& p, std::size_t de, std::size_t ate, double nivel) {
    for (std::size_t i = de; i < ate; ++i) {
        if (p[i + 1] >= nivel) return static_cast<double>(i) + std::max(0.0, nivel - p[i]) / (p[i + 1] - p[i]);
    }
    return -1;
}

}  // namespace

double faseNoAtaque(std::span<const float> fino, int hop, double sr, double bpm, double fase,
                    std::span<const float> graves, int hopGraves) {
    if (!(sr > 0) || !(bpm > 0) || hop <= 0 || fino.empty()) return fase;
    const double periodo = 60 / bpm * sr;
    const auto antes = static_cast<std::size_t>(std::min(kAntesSeg * sr, kAntesDoPeriodo * periodo));
    const auto depois = static_cast<std::size_t>(std::min(kDepoisSeg * sr, kDepoisDoPeriodo * periodo));
    const auto meio = static_cast<std::size_t>(kSuaveSeg * sr / 2);
    const std::size_t n = antes + depois + 1, largura = n + 2 * meio;

    // The average beat: the level of every beat of the grid, sample by sample,
    // from `antes` (plus the smoothing's margin) before it to `depois` after it.
    const auto h = static_cast<std::size_t>(hop);
    const std::size_t total = fino.size() * h;
    // The kick's rise at each beat (the hop of the beat or the next two), and
    // the level a beat's must reach to count as carrying one.
    auto bumboEm = [&](double b) {
        if (graves.empty() || hopGraves <= 0) return 0.0f;
        const auto i = static_cast<std::size_t>(std::max(0.0, b / hopGraves));
        float v = 0;
        for (std::size_t j = i; j < std::min(graves.size(), i + 3); ++j)
            v = std::max(v, graves[j]);
        return v;
    };
    double limiarDoBumbo = -1;
    if (!graves.empty()) {
        std::vector<float> nas;
        for (double b = std::fmod(fase, periodo); b < static_cast<double>(total); b += periodo)
            nas.push_back(bumboEm(b));
        if (!nas.empty()) {
            const auto q = nas.begin() + static_cast<std::ptrdiff_t>(nas.size() * 9 / 10);
            std::nth_element(nas.begin(), q, nas.end());
            const double limiar = 0.5 * *q;
            const auto com = std::count_if(nas.begin(), nas.end(), [&](float v) { return v > limiar; });
            // Only worth it where the kick skips beats, and with enough beats left to average.
            if (limiar > 0 && com >= 16 && static_cast<double>(com) < 0.4 * static_cast<double>(nas.size()))
                limiarDoBumbo = limiar;
        }
    }
    std::vector<double> perfil(largura, 0.0);
    int batidas = 0;
    for (double b = std::fmod(fase, periodo); b < static_cast<double>(total); b += periodo) {
        const double inicio = std::round(b) - static_cast<double>(antes + meio);
        if (inicio < 0 || static_cast<std::size_t>(inicio) + largura > total) continue;
        if (limiarDoBumbo >= 0 && bumboEm(b) <= limiarDoBumbo) continue;
        // Hop by hop: every sample of a hop has the hop's level.
        for (std::size_t j = 0, i = static_cast<std::size_t>(inicio); j < largura;) {
            const std::size_t k = std::min(largura - j, (i / h + 1) * h - i);
            const double v = fino[i / h];
            for (std::size_t t = 0; t < k; ++t)
                perfil[j + t] += v;
            j += k;
            i += k;
        }
        ++batidas;
    }
    if (batidas == 0) return fase;

    // Smoothed, as an amplitude (the square root of the mean square).
    std::vector<double> acumulado(largura + 1, 0.0);
    for (std::size_t j = 0; j < largura; ++j)
        acumulado[j + 1] = acumulado[j] + perfil[j];
    std::vector<double> a(n);
    const auto janela = static_cast<double>(2 * meio + 1);
    for (std::size_t k = 0; k < n; ++k)
        a[k] = std::sqrt(std::max(0.0, (acumulado[k + 2 * meio + 1] - acumulado[k]) / janela));

    const auto topo = static_cast<std::size_t>(std::max_element(a.begin(), a.end()) - a.begin());
    const auto vale = static_cast<std::size_t>(std::min_element(a.begin(), a.begin() + topo + 1) - a.begin());
    const double base = a[vale], subida = a[topo] - base;
    // An average beat with no clear rise has no attack to sit on.
    if (!(subida > 0.05 * a[topo])) return fase;
    // The level the beats' main rise crosses halfway up, and what murmurs
    // before it (sustained notes, pre-echo): the attack is where the level
    // first clears both the threshold and that murmur.
    const double x50 = cruzamento(a, vale, topo, base + 0.5 * subida);
    if (x50 < 0) return fase;
    const double guarda = kGuardaSeg * sr;
    // Its largest rise, so the smooth fall of the last beat's tail counts for nothing.
    auto murmurioDe = [&](const std::vector<double>& p, std::size_t de) {
        double m = 0, menor = p[de];
        for (std::size_t i = de; static_cast<double>(i) < x50 - guarda; ++i) {
            menor = std::min(menor, p[i]);
            m = std::max(m, p[i] - menor);
        }
        return m;
    };
    const double murmurio = murmurioDe(a, 0);
    double x = cruzamento(a, vale, topo, base + std::max(kLimiar * subida, kFolga * murmurio));
    // A sub-bass note still ringing from the last beat (an 808) ripples the
    // level before the attack, and the crossing can land on a ripple's crest
    // ten milliseconds early. Averaged over the last kRippleSeg, which holds a
    // whole ripple, the level before the attack is flat and rises with it; when
    // that crossing is far later than the fine one, the fine one was a crest.
    const auto w = static_cast<std::size_t>(kRippleSeg * sr);
    if (w > 0 && w < n) {
        std::vector<double> b(n, 0.0);
        for (std::size_t k = 0; k < n; ++k) {
            const std::size_t de = k + 2 * meio + 1 >= w ? k + 2 * meio + 1 - w : 0;
            b[k] = std::sqrt(std::max(
                0.0, (acumulado[k + 2 * meio + 1] - acumulado[de]) / static_cast<double>(k + 2 * meio + 1 - de)));
        }
        const auto topoB = static_cast<std::size_t>(std::max_element(b.begin(), b.end()) - b.begin());
        const auto valeB =
            static_cast<std::size_t>(std::min_element(b.begin() + static_cast<std::ptrdiff_t>(w),
                                                      b.begin() + static_cast<std::ptrdiff_t>(std::max(w, topoB) + 1)) -
                                     b.begin());
        const double xb = cruzamento(b, valeB, topoB, b[valeB] + kLimiar * (b[topoB] - b[valeB]));
        // A murmur that the averaging all but removes was the ripple too; where
        // its crests set the fine threshold above the rise's halfway mark, the
        // attack clears it late (after its own middle) or never.
        const bool murmurioDoRipple = kFolga * murmurio > 0.5 * subida && murmurioDe(b, w) < 0.5 * murmurio;
        if (xb >= 0 && (xb > x + kLongeSeg * sr || (murmurioDoRipple && (x < 0 || xb < x)))) x = xb;
    }
    if (x < 0) return fase;
    double nova = std::round(std::fmod(fase, periodo)) - static_cast<double>(antes) + x;
    nova = std::round(nova - std::floor(nova / periodo) * periodo);
    return nova < periodo ? nova : 0;  // within half a sample of the next beat: that one
}

}  // namespace zunda::analysis
