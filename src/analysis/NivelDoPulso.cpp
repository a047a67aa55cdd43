#include "analysis/NivelDoPulso.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "analysis/Ataques.h"
#include "analysis/Fft.h"

namespace zunda::analysis {

namespace {

// The envelope's autocorrelation at a fractional lag (frames), as a mean over its terms.
double autocorrelacao(std::span<const double> env, double lag) {
    const auto l = static_cast<std::size_t>(std::floor(lag));
    const double f = lag - std::floor(lag);
    if (l + 1 >= env.size()) return 0;
    double a = 0, b = 0;
    const std::size_t n = env.size() - l - 1;
    for (std::size_t i = 0; i < n; ++i) {
        a += env[i] * env[i + l];
        b += env[i] * env[i + l + 1];
    }
    return ((1 - f) * a + f * b) / static_cast<double>(n);
}

// A beat repeats, and so do its two-beat and four-beat groups (half bar and
// bar); a grid at 3/4 or 4/3 of the beat loses that at its double and
// quadruple. The sum of the three says how well a period fits the music's metre.
double saliencia(std::span<const double> env, double p) {
    return autocorrelacao(env, p) + autocorrelacao(env, 2 * p) + autocorrelacao(env, 4 * p);
}

// A band's strength on each half-line of the grid (the lines and the points
// between them), folded over 8 half-lines: the mean per position.
std::array<double, 8> perfil(const std::vector<float>& banda, double p, double o) {
    std::array<double, 8> soma{}, n{};
    const auto total = static_cast<double>(banda.size());
    for (int j = 0;; ++j) {
        const double x = o + j * p / 2;
        if (x + 2 >= total) break;
        if (x < 1) continue;
        // The hop of the attack or the next one holds the rise.
        const auto i = static_cast<std::size_t>(std::lround(x));
        const double v = std::max({banda[i - 1], banda[i], banda[i + 1]});
        soma[static_cast<std::size_t>(j % 8)] += v;
        n[static_cast<std::size_t>(j % 8)] += 1;
    }
    for (std::size_t c = 0; c < 8; ++c)
        soma[c] = n[c] > 0 ? soma[c] / n[c] : 0;
    return soma;
}

// The three bands' profiles (kick, snare, hats) as `perfil` folds them, but
// each bar of four lines read at its own phase: where a band plays live, its
// beats wander a sixth of a beat either side of any steady grid, and a whole
// track folded at one phase smears the backbeat into an even wash. The phase
// follows the onsets (the envelope the comb reads) from bar to bar, an eighth
// of a beat at most each time, read on the lines of the bar and its two
// neighbours so that a single bar's syncopation does not pull it; a bar
// without onsets keeps the last one. `espalhamento`: how far apart (frames)
// the bars' phases ended up.
std::array<std::array<double, 8>, 3> perfisPorCompasso(const Ataques& ataques, double p, double o,
                                                       double& espalhamento) {
    const std::vector<float>* bandas[3] = {&ataques.graves(), &ataques.medios(), &ataques.agudos()};
    const auto fim = static_cast<double>(bandas[0]->size());
    auto valor = [&](std::size_t b, double x) -> double {
        if (x < 1 || x + 2 >= fim) return 0;
        const auto i = static_cast<std::size_t>(std::lround(x));
        const std::vector<float>& v = *bandas[b];
        return std::max({v[i - 1], v[i], v[i + 1]});
    };
    const std::vector<double>& env = ataques.envelope();
    auto noEnvelope = [&](double x) -> double {
        if (x < 1 || x + 2 >= static_cast<double>(env.size())) return 0;
        const auto i = static_cast<std::size_t>(std::lround(x));
        return std::max({env[i - 1], env[i], env[i + 1]});
    };
    std::array<std::array<double, 8>, 3> soma{}, n{};
    const double alcance = p / 8;
    double desvio = 0, menorDesvio = 0, maiorDesvio = 0;
    for (double x0 = o; x0 + 4 * p + 2 < fim; x0 += 4 * p) {
        // From the last bar's phase outwards, so that a tie keeps it.
        double nota = -1, melhor = desvio;
        for (int k = 0; k <= 2 * static_cast<int>(alcance * 2); ++k) {
            const double d = desvio + (k % 2 ? 1 : -1) * 0.5 * ((k + 1) / 2);
            double v = 0;
            for (int j = -4; j < 8; ++j)
                v += noEnvelope(x0 + d + j * p);
            if (v > nota) {
                nota = v;
                melhor = d;
            }
        }
        desvio = melhor;
        menorDesvio = std::min(menorDesvio, desvio);
        maiorDesvio = std::max(maiorDesvio, desvio);
        for (std::size_t j = 0; j < 8; ++j) {
            const double x = x0 + desvio + static_cast<double>(j) * p / 2;
            if (x < 1 || x + 2 >= fim) continue;
            for (std::size_t b = 0; b < 3; ++b) {
                soma[b][j] += valor(b, x);
                n[b][j] += 1;
            }
        }
    }
    for (std::size_t b = 0; b < 3; ++b)
        for (std::size_t c = 0; c < 8; ++c)
            soma[b][c] = n[b][c] > 0 ? soma[b][c] / n[b][c] : 0;
    espalhamento = maiorDesvio - menorDesvio;
    return soma;
}

// How a band repeats on the grid, in half-lines: 8, 4, 2 or 1; 0 when it shows
// no clear repetition (too even, or absent).
int repeticao(const std::array<double, 8>& m) {
    double media = 0;
    for (double v : m)
        media += v;
    media /= 8;
    if (!(media > 0)) return 0;
    const auto topo = static_cast<std::size_t>(std::max_element(m.begin(), m.end()) - m.begin());
    const double t = m[topo];
    // A band that hits everywhere alike (or nowhere) says nothing.
    if (t < 1.5 * media) return std::min({m[0], m[1], m[2], m[3], m[4], m[5], m[6], m[7]}) > 0.55 * t ? 1 : 0;
    auto rel = [&](std::size_t d) { return m[(topo + d) % 8] / t; };
    constexpr double kForte = 0.55;
    const bool a4 = rel(4) >= kForte;
    const bool a2 = std::min(rel(2), rel(6)) >= kForte;
    const bool a1 = std::min({rel(1), rel(3), rel(5), rel(7)}) >= kForte;
    // A pattern only counts when the rest of the half-lines are clearly weaker.
    if (!a4) return std::max({rel(1), rel(2), rel(3), rel(5), rel(6), rel(7)}) < kForte ? 8 : 0;
    if (!a2) return std::max({rel(1), rel(2), rel(3), rel(5), rel(6), rel(7)}) < kForte ? 4 : 0;
    if (!a1) return std::max({rel(1), rel(3), rel(5), rel(7)}) < kForte ? 2 : 0;
    return 1;
}

// Two bands' autocorrelations from one complex FFT: `a` in the real part,
// `b` in the imaginary one, their spectra told apart by symmetry, and the two
// power spectra sent back together (both real and even, so the inverse gives
// one in each part). Lags 0..`maxLag`, unscaled.
void autocorrelacoes(std::span<const float> a, std::span<const float> b, std::size_t maxLag, std::vector<float>& ra,
                     std::vector<float>& rb) {
    const std::size_t n = a.size();
    std::size_t N = 1;
    while (N < n + maxLag + 1)
        N <<= 1;
    auto media = [](std::span<const float> x) {
        double m = 0;
        for (float v : x)
            m += v;
        return x.empty() ? 0.0 : m / static_cast<double>(x.size());
    };
    const double ma = media(a), mb = media(b);
    std::vector<float> re(N, 0.0f), im(N, 0.0f);
    for (std::size_t i = 0; i < n; ++i) {
        re[i] = static_cast<float>(a[i] - ma);
        im[i] = b.empty() ? 0.0f : static_cast<float>(b[i] - mb);
    }
    fft(re, im);
    // |A|^2 + i |B|^2, and then its transform conjugated, which is the inverse times N.
    std::vector<float> pr(N), pi(N);
    for (std::size_t k = 0; k < N; ++k) {
        const std::size_t j = (N - k) & (N - 1);
        const double xr = 0.5 * (re[k] + re[j]), xi = 0.5 * (im[k] - im[j]);   // A_k
        const double yr = 0.5 * (im[k] + im[j]), yi = -0.5 * (re[k] - re[j]);  // B_k
        pr[k] = static_cast<float>(xr * xr + xi * xi);
        pi[k] = -static_cast<float>(yr * yr + yi * yi);
    }
    fft(pr, pi);
    ra.assign(pr.begin(), pr.begin() + static_cast<std::ptrdiff_t>(maxLag + 1));
    rb.resize(maxLag + 1);
    for (std::size_t l = 0; l <= maxLag; ++l)
        rb[l] = -pi[l];
}

// The grid's lines moved onto the drums: the offset within two hops of `o` at
// which the three bands, each against its own mean, rise most on the lines. A
// line fitted to the attacks of another layer (a bass note under the kick) may
// sit a hop or two off the drums' rises, and a profile read there misses them.
double sobreOsAtaques(const Ataques& ataques, double p, double o) {
    double melhor = o, nota = -1;
    for (int d = -2; d <= 2; ++d) {
        double soma = 0;
        for (const auto* banda : {&ataques.graves(), &ataques.medios(), &ataques.agudos()}) {
            double naLinha = 0, total = 0;
            for (float v : *banda)
                total += v;
            if (!(total > 0)) continue;
            for (double x = o + d; x + 0.5 < static_cast<double>(banda->size()); x += p)
                if (x >= 0) naLinha += (*banda)[static_cast<std::size_t>(std::lround(x))];
            soma += naLinha / total;
        }
        if (soma > nota) {
            nota = soma;
            melhor = o + d;
        }
    }
    return melhor;
}

// Where the drums come in, as a vote: of the strong rises of `banda` after
// eight lines or more without one (the track's drums after a drumless intro,
// the drop after a break), those on a line of the grid (`p` frames from `o`)
// less those halfway between; each within 0.15 of a line. Strong is half the
// band's mean at its strongest half-line (`m`, its profile).
int entradasNaLinha(const std::vector<float>& banda, const std::array<double, 8>& m, double p, double o) {
    const double forte = 0.5 * *std::max_element(m.begin(), m.end());
    if (!(forte > 0)) return 0;
    int voto = 0;
    double ultimo = -8 * p;
    for (std::size_t i = 1; i + 1 < banda.size(); ++i) {
        if (!(banda[i] >= forte && banda[i] >= banda[i - 1] && banda[i] >= banda[i + 1])) continue;
        const auto x = static_cast<double>(i);
        if (x - ultimo >= 8 * p) {
            const double f = std::fmod(x - o, p) / p;
            const double r = f < 0 ? f + 1 : f;
            const double d = std::min(r, 1 - r);
            voto += d < 0.15 ? 1 : std::abs(d - 0.5) < 0.15 ? -1 : 0;
        }
        ultimo = x;
    }
    return voto;
}

}  // namespace

RepeticaoDasBandas::RepeticaoDasBandas(const Ataques& ataques) : fps_(ataques.sr() / Ataques::kHop) {
    // Bars up to 6 s (two bars at 82 BPM) and a frame to interpolate.
    const std::size_t maxLag = static_cast<std::size_t>(std::ceil(6 * fps_)) + 1;
    // At most the middle twelve minutes or so: a longer file (a mix) gains
    // nothing from more, and its transform would only grow.
    constexpr std::size_t kMaisLongo = (1u << 14) - 1024;
    std::span<const float> bandas[3] = {ataques.graves(), ataques.medios(), ataques.agudos()};
    const std::size_t n = bandas[0].size();
    if (n <= 2 * maxLag) return;
    const std::size_t de = n > kMaisLongo ? (n - kMaisLongo) / 2 : 0, m = std::min(n, kMaisLongo);
    for (auto& b : bandas)
        b = b.subspan(de, m);
    std::vector<float> r[4];
    autocorrelacoes(bandas[0], bandas[1], maxLag, r[0], r[1]);
    autocorrelacoes(bandas[2], {}, maxLag, r[2], r[3]);
    for (std::size_t c = 0; c < 3; ++c) {
        // A band without onsets says nothing.
        if (!(r[c][0] > 0)) continue;
        const double zero = r[c][0] / static_cast<double>(m);
        std::vector<float> v(maxLag + 1);
        for (std::size_t l = 0; l <= maxLag; ++l)
            v[l] = static_cast<float>(r[c][l] / static_cast<double>(m - l) / zero);
        r_.push_back(std::move(v));
    }
}

double RepeticaoDasBandas::em(double lag) const {
    if (r_.empty() || !(lag >= 0)) return 0;
    const auto l = static_cast<std::size_t>(std::floor(lag));
    if (l + 1 >= r_[0].size()) return 0;
    const double f = lag - std::floor(lag);
    double s = 0;
    for (const auto& r : r_)
        s += (1 - f) * r[l] + f * r[l + 1];
    return s / static_cast<double>(r_.size());
}

double RepeticaoDasBandas::daFamilia(double periodo) const {
    if (!(periodo > 0)) return 0;
    const double de = 0.15 * fps_, ate = 6 * fps_;
    double p = periodo;
    while (p > de)
        p /= 2;
    while (p < de)
        p *= 2;
    double s = 0;
    int n = 0;
    for (; p <= ate; p *= 2, ++n)
        s += em(p);
    return n ? s / n : 0;
}

double familiaMaisRepetida(const RepeticaoDasBandas& rep, double periodo) {
    if (!(periodo > 0)) return periodo;
    // Every family once: periods over one octave, in steps of 0.1 %.
    double melhor = periodo, nota = -1;
    for (double p = periodo; p < 2 * periodo; p *= 1.001)
        if (const double v = rep.daFamilia(p); v > nota) {
            nota = v;
            melhor = p;
        }
    // The family of `periodo` at its best within 2 %.
    double atual = -1;
    for (double p = periodo / 1.02; p <= periodo * 1.02; p *= 1.001)
        atual = std::max(atual, rep.daFamilia(p));
    const double razao = std::log2(melhor / periodo);
    const bool mesma = std::abs(razao - std::round(razao)) < std::log2(1.02);
    // Where the beat's family is found, it leads by a quarter or more; two
    // readings of one family differ by a few percent.
    if (mesma || !(nota > 1.15 * atual)) return periodo;
    // The member of the family nearest to `periodo`.
    return melhor * std::exp2(std::round(-razao));
}

double RepeticaoDasBandas::picoPerto(double periodo) const {
    double pico = periodo, v = -2;
    for (double p = periodo / 1.03; p <= periodo * 1.03; p *= 1.0005)
        if (const double w = em(p) + em(2 * p); w > v) {
            v = w;
            pico = p;
        }
    return pico;
}

double periodoMaisSaliente(std::span<const double> env, double periodo, double fps) {
    // Periods 2/3, 4/5 and 4/3 of the pulse's: the errors a periodicity makes
    // on dotted riffs, two-step and swung beats (125 read as 83.33, 170 as 136,
    // 70 as 93.33). Their inverses are left out: on plain, even pulses they
    // would trade a right tempo for a wrong one.
    static constexpr double kRazoes[] = {2.0 / 3, 4.0 / 5, 4.0 / 3};
    const double base = saliencia(env, periodo);
    double melhor = periodo, valor = base * 1.25;  // another level must be clearly ahead
    for (double r : kRazoes) {
        const double p = periodo * r;
        // Only periods a beat can have (200 to 55 BPM at the envelope's rate).
        if (p < 0.3 * fps || p > 1.1 * fps) continue;
        const double s = saliencia(env, p);
        if (s > valor) {
            valor = s;
            melhor = p;
        }
    }
    return melhor;
}

namespace {

// The factor `fatorDoNivel` tells from the three bands' profiles (kick,
// snare, hats) folded on the grid.
double fatorDosPerfis(const Ataques& ataques, const std::array<std::array<double, 8>, 3>& perfis) {
    const std::array<double, 8>&g = perfis[0], &m = perfis[1], &h = perfis[2];
    // A snare between every two lines, and lines empty of it between the
    // kicks: the grid is twice too slow, whatever repeats on the lines (a
    // sampled kick's click reaches into the snare's band and repeats there
    // with the kick). A snare is a hit across the spectrum: its crack in the
    // snare's band, its body in the low one (lower there than the kicks), its
    // noise in the hats'; in each, the half-lines rise by half again over the
    // emptiest line. Its body alone may be thin (a recorded kit's snare), so no
    // band has to carry the whole proof.
    auto menor = [](const std::array<double, 8>& b, std::size_t de) {
        return std::min({b[de], b[de + 2], b[de + 4], b[de + 6]});
    };
    auto maior = [](const std::array<double, 8>& b, std::size_t de) {
        return std::max({b[de], b[de + 2], b[de + 4], b[de + 6]});
    };
    auto cheia = [&](const std::array<double, 8>& b) { return menor(b, 0) > 0 && menor(b, 1) > 1.5 * menor(b, 0); };
    if (cheia(m) && cheia(g) && cheia(h) && maior(g, 1) < 0.5 * maior(g, 0)) return 0.5;
    // The backbeat first: the snare band repeating every 4 half-lines is every other beat.
    switch (repeticao(m)) {
        case 8:
            return 2;
        case 4:
            return 1;
        case 2:
        case 1:
            return 0.5;
        default:
            break;
    }
    // Then the kick: on every line is four on the floor; on every half-line, the grid is twice too slow.
    switch (repeticao(g)) {
        case 2:
            return 1;
        case 1:
            return 0.5;
        default:
            break;
    }
    // Last the hats, which play the beat's eighths or sixteenths or its
    // off-beats: rising on the lines and never between them, they are the
    // eighths, and the grid is twice too fast (a swung hip-hop beat whose
    // sampled kick fills the snare's band read at double time).
    double naLinha = 0, entre = 0;
    for (std::size_t c = 0; c < 8; c += 2) {
        naLinha += h[c];
        entre += h[c + 1];
    }
    // Hits, not a wash (on the lines well above the band's mean), and
    // nothing between (under a twelfth of that).
    double media = 0;
    for (float v : ataques.agudos())
        media += v;
    media /= static_cast<double>(std::max<std::size_t>(1, ataques.agudos().size()));
    return naLinha / 4 > 4 * media && entre < 0.08 * naLinha ? 2 : 1;
}

}  // namespace

double fatorDoNivel(const Ataques& ataques, double periodo, double fase) {
    const double p = periodo / Ataques::kHop;
    const double o = sobreOsAtaques(ataques, p, std::fmod(fase, periodo) / Ataques::kHop + p);
    const double fator = fatorDosPerfis(
        ataques, {perfil(ataques.graves(), p, o), perfil(ataques.medios(), p, o), perfil(ataques.agudos(), p, o)});
    if (fator != 0.5) return fator;
    // A fold at one phase over a tempo that wanders (a live band) smears each
    // band into an even wash, which reads as a hit on every half-line; it
    // cannot make a pattern up. Where the bars' own phases spread over more
    // than half a beat, so that lines and half-lines were folded together, the
    // bars read each at its phase decide.
    double espalhamento = 0;
    const auto porCompasso = perfisPorCompasso(ataques, p, o, espalhamento);
    return espalhamento > p / 2 ? fatorDosPerfis(ataques, porCompasso) : fator;
}

int quartoDaBatida(const Ataques& ataques, double periodo, double fase) {
    const double p = periodo / Ataques::kHop;
    const double o = std::fmod(fase, periodo) / Ataques::kHop;
    // Each band's share of its rises on the lines shifted by q quarters of a beat.
    std::array<double, 4> nota{};
    for (const auto* banda : {&ataques.graves(), &ataques.medios(), &ataques.agudos()}) {
        std::array<double, 4> soma{};
        const auto total = static_cast<double>(banda->size());
        for (int j = 0;; ++j) {
            const double x = o + j * p / 4;
            if (x + 2 >= total) break;
            if (x < 1) continue;
            const auto i = static_cast<std::size_t>(std::lround(x));
            soma[static_cast<std::size_t>(j % 4)] += std::max({(*banda)[i - 1], (*banda)[i], (*banda)[i + 1]});
        }
        const double t = soma[0] + soma[1] + soma[2] + soma[3];
        if (t > 0)
            for (std::size_t q = 0; q < 4; ++q)
                nota[q] += soma[q] / t;
    }
    const auto q = static_cast<std::size_t>(std::max_element(nota.begin(), nota.end()) - nota.begin());
    return nota[q] > 1.3 * nota[0] ? static_cast<int>(q) : 0;
}

bool naContraBatida(const Ataques& ataques, double periodo, double fase) {
    const double p = periodo / Ataques::kHop;
    const double o = std::fmod(fase, periodo) / Ataques::kHop;
    // The pattern first. A kick on every line of its own is four on the floor,
    // and its lines are the beats; otherwise a snare that repeats every other
    // beat or every bar is the backbeat, which sits on a beat. A breakbeat's
    // kick falls off the beat more often than on it, so only the pattern, not
    // the share of onsets, tells its lines from the off-beats.
    auto topoEntre = [](const std::array<double, 8>& m) {
        return (std::max_element(m.begin(), m.end()) - m.begin()) % 2 == 1;
    };
    const std::array<double, 8> bumbo = perfil(ataques.graves(), p, o);
    if (repeticao(bumbo) == 2) return topoEntre(bumbo);
    const std::array<double, 8> caixa = perfil(ataques.medios(), p, o);
    if (const int r = repeticao(caixa); (r == 4 || r == 8) && topoEntre(caixa)) return true;
    // Without a pattern, where the kicks come in: drums enter on a beat (a
    // phrase's one), however syncopated the kicks after it (a breakbeat's on
    // 1, 2-and and 3-and put two in three between the beats). The track's
    // first kick alone is not enough: music may start mid-bar, on a pickup.
    if (const int voto = entradasNaLinha(ataques.graves(), bumbo, p, o); voto != 0) return voto < 0;
    double naLinha = 0, entre = 0;
    for (const auto* banda : {&ataques.graves(), &ataques.medios()}) {
        const std::array<double, 8> m = perfil(*banda, p, o);
        double total = 0;
        for (double v : m)
            total += v;
        if (!(total > 0)) continue;
        for (std::size_t c = 0; c < 8; ++c)
            (c % 2 == 0 ? naLinha : entre) += m[c] / total;
    }
    return entre > 1.3 * naLinha;
}

}  // namespace zunda::analysis
