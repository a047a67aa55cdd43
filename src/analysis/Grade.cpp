#include "analysis/Grade.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace zunda::analysis {

namespace {

struct Ataque {
    double k;  // beat index on the seed's line
    double t;  // samples
    double forca;
};

// The rise of the amplitude over two hops: large where a beat's attack starts.
std::vector<float> subidas(std::span<const float> fino) {
    std::vector<float> d(fino.size(), 0.0f);
    for (std::size_t i = 2; i < fino.size(); ++i)
        d[i] = std::max(0.0f, std::sqrt(fino[i]) - std::sqrt(fino[i - 2]));
    return d;
}

double mediana(std::vector<double> v) {
    if (v.empty()) return 0;
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
    return v[v.size() / 2];
}

// The median proper: the mean of the two middle values of an even count.
double medianaDoMeio(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

// The strongest rise within `janela` hops of hop `centro`: its hop and strength.
std::pair<double, float> maiorSubida(const std::vector<float>& d, double centro, double janela) {
    const auto n = static_cast<double>(d.size());
    const auto de = static_cast<std::size_t>(std::clamp(std::floor(centro - janela), 0.0, n));
    const auto ate = static_cast<std::size_t>(std::clamp(std::ceil(centro + janela), 0.0, n));
    std::size_t melhor = de;
    float v = 0;
    for (std::size_t i = de; i < ate; ++i)
        if (d[i] > v) {
            v = d[i];
            melhor = i;
        }
    // Between hops: the vertex of the parabola through the peak and its neighbours.
    double x = static_cast<double>(melhor);
    if (melhor > 0 && melhor + 1 < d.size()) {
        const double a = d[melhor - 1], b = d[melhor], c = d[melhor + 1];
        const double den = a - 2 * b + c;
        if (den < 0) x += std::clamp(0.5 * (a - c) / den, -0.5, 0.5);
    }
    return {x, v};
}

// The sum of x[i] y[i] over n terms: in floats by lanes of eight (which the
// compiler turns into vector instructions) and blocks of 4096, in doubles
// across the blocks, so the sum keeps its precision on long tracks.
double produto(const float* x, const float* y, std::ptrdiff_t n) {
    double total = 0;
    for (std::ptrdiff_t de = 0; de < n; de += 4096) {
        const std::ptrdiff_t ate = std::min(n, de + 4096);
        std::array<float, 8> soma{};
        std::ptrdiff_t i = de;
        for (; i + 8 <= ate; i += 8)
            for (std::size_t k = 0; k < 8; ++k)
                soma[k] += x[i + static_cast<std::ptrdiff_t>(k)] * y[i + static_cast<std::ptrdiff_t>(k)];
        for (; i < ate; ++i)
            soma[0] += x[i] * y[i];
        for (float v : soma)
            total += v;
    }
    return total;
}

// Weighted straight line t = a + b k through the attacks, Tukey's biweight on
// the residuals so that a stray attack weighs nothing.
struct Reta {
    double a = 0, b = 0;
};

Reta retaRobusta(const std::vector<Ataque>& at, Reta r, double escalaMinima) {
    std::vector<double> res(at.size());
    for (int volta = 0; volta < 6; ++volta) {
        for (std::size_t i = 0; i < at.size(); ++i)
            res[i] = std::abs(at[i].t - (r.a + r.b * at[i].k));
        const double c = std::max(escalaMinima, 4.685 * 1.4826 * mediana(res));
        double sw = 0, sk = 0, st = 0, skk = 0, skt = 0;
        for (std::size_t i = 0; i < at.size(); ++i) {
            const double u = res[i] / c;
            if (u >= 1) continue;
            const double w = (1 - u * u) * (1 - u * u);
            sw += w;
            sk += w * at[i].k;
            st += w * at[i].t;
            skk += w * at[i].k * at[i].k;
            skt += w * at[i].k * at[i].t;
        }
        const double det = sw * skk - sk * sk;
        if (sw <= 0 || std::abs(det) < 1e-12) break;
        r.b = (sw * skt - sk * st) / det;
        r.a = (st - r.b * sk) / sw;
    }
    return r;
}

}  // namespace

AjusteDaGrade ajustarGrade(std::span<const float> fino, int hop, double sr, double periodo, double fase) {
    AjusteDaGrade r{periodo, fase, 0};
    if (fino.empty() || hop <= 0 || !(periodo > 0) || !(sr > 0)) return r;
    const std::vector<float> d = subidas(fino);
    const double h = hop;
    const double total = static_cast<double>(fino.size()) * h;

    // Each beat's attack near the line: the strongest rise within the window.
    // Beats whose rise is under a third of the median have none (a break).
    auto medir = [&](const Reta& reta, double janela) {
        std::vector<Ataque> todos;
        const double k0 = std::ceil(-reta.a / reta.b);
        for (double k = k0; reta.a + k * reta.b < total; ++k) {
            const auto [i, forca] = maiorSubida(d, (reta.a + k * reta.b) / h, janela / h);
            todos.push_back({k, i * h, forca});
        }
        std::vector<double> forcas;
        for (const Ataque& a : todos)
            forcas.push_back(a.forca);
        const double limiar = 0.3 * mediana(forcas);
        std::vector<Ataque> at;
        for (const Ataque& a : todos)
            if (a.forca > limiar && a.forca > 0) at.push_back(a);
        return at;
    };
    // The seed is right to a few hundredths: within 60 ms of every beat at
    // first, then within 20 ms of the fitted line. A tenth of a beat keeps the
    // off-beats and the sixteenths out of the windows.
    Reta reta{fase, periodo};
    std::vector<Ataque> at;
    for (double janela : {std::min(0.1 * periodo, 0.06 * sr), std::min(0.05 * periodo, 0.02 * sr)}) {
        at = medir(reta, janela);
        if (at.size() < 16) return r;
        reta = retaRobusta(at, reta, 0.004 * sr);
    }
    // The strongest rise of a recorded drum wanders by milliseconds from beat
    // to beat (a slow attack, a bass note landing with it), and where the mix
    // changes it wanders differently, which tilts the line. Each beat is then
    // placed where it best matches the average beat around the line: its whole
    // attack, not its steepest instant.
    for (int volta = 0; volta < 2; ++volta) {
        const double raio = std::min(0.05 * periodo, 0.02 * sr) / h;    // how far a beat may move
        const double largura = std::min(0.1 * periodo, 0.04 * sr) / h;  // the template's half width
        const auto w = static_cast<std::ptrdiff_t>(std::ceil(largura));
        const auto L = static_cast<std::ptrdiff_t>(std::ceil(raio));
        std::vector<double> molde(static_cast<std::size_t>(2 * w + 1), 0.0);
        for (const Ataque& a : at) {
            const double c = (reta.a + a.k * reta.b) / h;
            for (std::ptrdiff_t j = -w; j <= w; ++j) {
                const double x = c + static_cast<double>(j);
                if (x < 0 || x + 1 >= static_cast<double>(d.size())) continue;
                const auto i = static_cast<std::size_t>(x);
                const double f = x - std::floor(x);
                molde[static_cast<std::size_t>(j + w)] += d[i] * (1 - f) + d[i + 1] * f;
            }
        }
        std::vector<Ataque> casados;
        std::vector<double> sc(static_cast<std::size_t>(2 * L + 1));
        for (const Ataque& a : at) {
            const auto c = static_cast<std::ptrdiff_t>(std::lround((reta.a + a.k * reta.b) / h));
            const double resto = (reta.a + a.k * reta.b) / h - static_cast<double>(c);
            for (std::ptrdiff_t l = -L; l <= L; ++l) {
                double v = 0;
                for (std::ptrdiff_t j = -w; j <= w; ++j) {
                    const std::ptrdiff_t i = c + l + j;
                    if (i >= 0 && i < static_cast<std::ptrdiff_t>(d.size()))
                        v += d[static_cast<std::size_t>(i)] * molde[static_cast<std::size_t>(j + w)];
                }
                sc[static_cast<std::size_t>(l + L)] = v;
            }
            const auto m = static_cast<std::size_t>(std::max_element(sc.begin(), sc.end()) - sc.begin());
            double x = static_cast<double>(m);
            if (m > 0 && m + 1 < sc.size()) {
                const double p0 = sc[m - 1], p1 = sc[m], p2 = sc[m + 1];
                const double den = p0 - 2 * p1 + p2;
                if (den < 0) x += std::clamp(0.5 * (p0 - p2) / den, -0.5, 0.5);
            }
            const double deslocamento = x - static_cast<double>(L) - resto;
            if (sc[m] > 0) casados.push_back({a.k, (reta.a + a.k * reta.b) + deslocamento * h, a.forca});
        }
        if (casados.size() < 16) break;
        at = std::move(casados);
        reta = retaRobusta(at, reta, 0.002 * sr);
    }
    r.periodo = reta.b;
    r.fase = reta.a;
    std::vector<double> res;
    for (const Ataque& a : at)
        res.push_back(std::abs(a.t - (reta.a + reta.b * a.k)));
    r.ataques = static_cast<int>(std::count_if(res.begin(), res.end(), [&](double e) { return e < 0.01 * sr; }));
    r.espalhamento = mediana(res);
    return r;
}

double periodoPelaRepeticao(std::span<const float> fino, int hop, double periodo) {
    if (fino.size() < 3 || hop <= 0 || !(periodo > 0)) return periodo;
    const std::vector<float> d = subidas(fino);
    const auto n = static_cast<std::ptrdiff_t>(d.size());
    double p = periodo / hop;  // in hops
    // The track against itself `de`, `de` + 1 ... hops later, over the
    // stretch all of them share.
    constexpr std::ptrdiff_t raio = 3, largura = 2 * raio + 3;
    auto contraSi = [&](std::ptrdiff_t de) {
        std::array<double, largura> s{};
        const std::ptrdiff_t comum = n - de - largura + 1;
        for (std::ptrdiff_t j = 0; j < largura; ++j)
            s[static_cast<std::size_t>(j)] = produto(d.data(), d.data() + de + j, comum);
        return s;
    };
    double alcance = 0;  // the longest lag read, in beats
    // Twice longer each time, each lag predicted within a few hops by the
    // last. Where the track does not clearly repeat after four beats (two
    // beats of a half-time reading, where the kick pattern is a bar long) the
    // walk starts from eight; anywhere after that, a lag without a clear
    // repetition ends it.
    for (double batidas = 4; batidas * p <= 0.5 * static_cast<double>(n); batidas *= 2) {
        // Within 0.04 % a bar of 200 hops or more is off by under a hop.
        const std::ptrdiff_t de = std::lround(batidas * p) - raio - 1;
        if (de < 1) break;
        const std::array<double, largura> r = contraSi(de);
        const auto m = std::max_element(r.begin() + 1, r.end() - 1) - r.begin();
        const double a = r[static_cast<std::size_t>(m - 1)], b = r[static_cast<std::size_t>(m)],
                     c = r[static_cast<std::size_t>(m + 1)];
        const double den = a - 2 * b + c;
        // A peak at the window's edge is no repetition found there.
        bool repete = m > 1 && m < static_cast<std::ptrdiff_t>(r.size()) - 2 && den < 0;
        const double lag = static_cast<double>(de + m) + (repete ? std::clamp(0.5 * (a - c) / den, -0.5, 0.5) : 0);
        // The bars line up there better than half a beat on, where the beats
        // fall between each other's; at a lag that is no whole number of bars
        // (a period at another level, a wandering tempo) they need not.
        const auto meio = std::lround(lag + 0.5 * lag / batidas);
        repete = repete && meio + 1 < n &&
                 b / static_cast<double>(n - de - largura + 1) >
                     produto(d.data(), d.data() + meio, n - meio) / static_cast<double>(n - meio);
        if (!repete) {
            if (batidas == 4) continue;
            break;
        }
        p = lag / batidas;
        alcance = batidas;
    }
    // The repetition must hold for sixteen bars at least (or as many as the
    // track holds) and agree with the seed to within a few of the comb's
    // 0.01 % steps; one lost within a few bars or found further off is not
    // the bar's (a live band, a period at another level of the pulse).
    double cabem = 4;
    while (2 * cabem * periodo / hop <= 0.5 * static_cast<double>(n))
        cabem *= 2;
    if (alcance < std::min(64.0, cabem) || std::abs(p * hop / periodo - 1) > 4e-4) return periodo;
    return p * hop;
}

DerivaDoAndamento derivaDoAndamento(std::span<const double> env, double fps, double periodo, double fase) {
    DerivaDoAndamento r;
    // Stretches of 16 s: where the beats of each stretch fall against the grid.
    const auto trecho = static_cast<std::size_t>(16 * fps);
    if (!(periodo > 2) || env.size() < 3 * trecho) return r;
    std::vector<double> tempos, desvios, saliencias, periodos;
    double maiorSaliencia = 0;
    // The comb at the grid's period and at periods up to 4 % either side: a
    // live band's stretch whose tempo strays from the grid's smears the grid's
    // comb, and would read as a stretch without clear beats. Off the grid's
    // period the phase moves by whole frames, which halves the cost.
    constexpr int kPassos = 16;
    constexpr double kPasso = 0.0025;
    for (std::size_t de = 0; de + trecho <= env.size(); de += trecho / 2) {
        const double centro = static_cast<double>(de + trecho / 2);
        double melhor = -1, desvio = 0, periodoLocal = periodo;
        for (int passo = -kPassos; passo <= kPassos; ++passo) {
            const double p = periodo * (1 + kPasso * passo);
            // The first line at or after this stretch's start, shifted by o.
            const double k0 = std::ceil((static_cast<double>(de) - fase) / p);
            for (double o = 0; o < p; o += passo == 0 ? 0.25 : 1.0) {
                double s = 0;
                int n = 0;
                for (double x = fase + k0 * p + o; x + 1 < static_cast<double>(de + trecho); x += p, ++n) {
                    const auto i = static_cast<std::size_t>(x);
                    const double f = x - std::floor(x);
                    s += env[i] * (1 - f) + env[i + 1] * f;
                }
                // Off the grid's period a stretch must match clearly better.
                const double v = n ? s / n * (passo == 0 ? 1.0 : 0.97) : 0;
                if (v > melhor) {
                    melhor = v;
                    periodoLocal = p;
                    // This stretch's beat nearest its middle, against the grid's line there.
                    const double x0 = fase + k0 * p + o;
                    const double batida = x0 + std::round((centro - x0) / p) * p;
                    desvio = std::remainder(batida - fase, periodo);
                }
            }
        }
        tempos.push_back(centro);
        desvios.push_back(desvio);
        saliencias.push_back(melhor);
        periodos.push_back(periodoLocal);
        maiorSaliencia = std::max(maiorSaliencia, melhor);
    }
    // Stretches without clear beats (a break) say nothing.
    std::vector<double> t, e, pl;
    for (std::size_t i = 0; i < desvios.size(); ++i)
        if (saliencias[i] > 0.35 * maiorSaliencia) {
            t.push_back(tempos[i]);
            e.push_back(desvios[i]);
            pl.push_back(periodos[i]);
        }
    if (e.size() < 3) return r;
    // Unwrap: from one stretch to the next the beats move by what their local
    // periods predict, give or take less than half a period. A stretch whose
    // comb locked onto another layer of the drums (the off-beats, the swung
    // hits, a tresillo kick) jumps from that by a simple fraction of the beat,
    // to within a frame: that jump is the rhythm's, not the tempo's, and is
    // taken back.
    constexpr double kFracoes[] = {1.0 / 4, 1.0 / 3, 3.0 / 8, 1.0 / 2, 5.0 / 8, 2.0 / 3, 3.0 / 4};
    for (std::size_t i = 1; i < e.size(); ++i) {
        const double previsto = (t[i] - t[i - 1]) / periodo * (0.5 * (pl[i] + pl[i - 1]) - periodo);
        double salto = std::remainder(e[i] - e[i - 1] - previsto, periodo);
        for (double q : kFracoes)
            for (double sinal : {-1.0, 1.0})
                if (std::abs(salto - sinal * q * periodo) < 0.75) salto -= sinal * q * periodo;
        e[i] = e[i - 1] + previsto + salto;
    }
    // A stretch whose drums are syncopated (a break on the off-beats, a bar of
    // swung fills) reads its beats half a beat or so off, alone or with its
    // overlapping neighbour; a tempo that moves shifts the beats stretch after
    // stretch. The median of five neighbouring stretches keeps the trend and
    // the steps and drops such scatter.
    std::vector<double> suave(e.size());
    for (std::size_t i = 0; i < e.size(); ++i) {
        const std::size_t de = i < 2 ? 0 : i - 2;
        const std::size_t ate = std::min(e.size(), i + 3);
        suave[i] = medianaDoMeio(std::vector<double>(e.begin() + static_cast<std::ptrdiff_t>(de),
                                                     e.begin() + static_cast<std::ptrdiff_t>(ate)));
    }
    const auto [menor, maior] = std::minmax_element(suave.begin(), suave.end());
    // More than two frames (23 ms) of wander may be a tempo that moves.
    if (*maior - *menor <= 2.0) return r;
    // The local tempo of each stretch with clear beats: the lag near a bar or
    // two (some 3 s, a whole number of bars at either level of the pulse) at
    // which its onsets best match themselves. A wander of a percent or two
    // moves the beats a good part of a beat over a stretch, more than any one
    // steady grid through it can follow.
    std::vector<double> locais;
    const double batidas = 4 * std::max(1.0, std::round(3 * fps / (4 * periodo)));
    const double barra = batidas * periodo;
    const auto de = static_cast<std::ptrdiff_t>(std::floor(0.96 * barra));
    const auto ate = static_cast<std::ptrdiff_t>(std::ceil(1.04 * barra));
    for (std::size_t s = 0; s < tempos.size(); ++s) {
        if (!(saliencias[s] > 0.35 * maiorSaliencia)) continue;
        const auto inicio = static_cast<std::ptrdiff_t>(tempos[s]) - static_cast<std::ptrdiff_t>(trecho / 2);
        const auto fim =
            std::min(inicio + static_cast<std::ptrdiff_t>(trecho), static_cast<std::ptrdiff_t>(env.size()));
        std::vector<double> ac;
        for (std::ptrdiff_t l = de; l <= ate; ++l) {
            double v = 0;
            for (std::ptrdiff_t i = inicio; i + l < fim; ++i)
                v += env[static_cast<std::size_t>(i)] * env[static_cast<std::size_t>(i + l)];
            ac.push_back(v / static_cast<double>(std::max<std::ptrdiff_t>(1, fim - inicio - l)));
        }
        const auto m = static_cast<std::size_t>(std::max_element(ac.begin(), ac.end()) - ac.begin());
        if (m == 0 || m + 1 == ac.size()) continue;  // no bar within 4 % of the grid's
        const double a = ac[m - 1], b = ac[m], c = ac[m + 1];
        const double den = a - 2 * b + c;
        const double lag = static_cast<double>(de) + static_cast<double>(m) + (den < 0 ? 0.5 * (a - c) / den : 0);
        locais.push_back(60 * fps / (lag / batidas));
    }
    if (locais.size() < 2) return r;
    double media = 0;
    for (double v : locais)
        media += v;
    media /= static_cast<double>(locais.size());
    double q = 0;
    for (double v : locais)
        q += (v - media) * (v - media);
    const double desvio = std::sqrt(q / static_cast<double>(locais.size()));
    // It does when the stretches' own tempos say so: where the comb of a few
    // stretches locked onto another layer of the drums (a swung hit the
    // fractions above do not name), their beats jump but their bars keep the
    // tempo. Under 0.2 % (a quarter of a BPM at 128) is within what a
    // stretch's tempo can tell.
    if (!(desvio > 0.002 * media)) return r;
    r.varia = true;
    r.variacaoBpm = desvio;
    // The beats the track plays over the time it plays them: the grid's lines
    // in that time, less how far the beats fell behind the grid meanwhile.
    const double duracao = t.back() - t.front();
    const double atraso = e.back() - e.front();
    if (duracao > 2 * std::abs(atraso)) r.periodoMedio = periodo * duracao / (duracao - atraso);
    return r;
}

}  // namespace zunda::analysis
