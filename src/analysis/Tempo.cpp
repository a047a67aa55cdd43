#include "analysis/Tempo.h"

// Tempo in steps: an autocorrelation of the onset envelope finds a period of
// the pulse, folding brings it into the range dance music lives in, a comb of
// pulses walked in 0.01 % steps finds it to the hundredth with a phase; the
// pulse's level is then chosen from the drums' evidence (NivelDoPulso: the
// family of periods the bands repeat on, then the backbeat for the octave), period
// and phase are fitted together to every beat's attack (Grade), and the phase
// finally moves onto the attack of the average beat (FaseNoAtaque). Each comb
// candidate only searches ±2 frames around its neighbour's phase: the optimal
// phase barely moves between neighbours, and rescanning the whole period for
// each of the 301 candidates costs about 20 times more.

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <thread>

#include "analysis/Ataques.h"
#include "analysis/FaseNoAtaque.h"
#include "analysis/Grade.h"
#include "analysis/NivelDoPulso.h"

namespace zunda::analysis {

namespace {

constexpr int kHop = Ataques::kHop;

struct Fit {
    double phase = 0;
    double sum = -std::numeric_limits<double>::infinity();
};

// Sum of the envelope (linearly interpolated) under pulses every `p` frames from `o`.
double combSum(const std::vector<double>& env, double p, double o) {
    const auto n = static_cast<double>(env.size());
    double s = 0;
    for (int k = 0;; ++k) {
        const double x = o + k * p;
        const double fl = std::floor(x);
        if (fl + 1 >= n) break;
        const auto i = static_cast<std::size_t>(fl);
        const double f = x - fl;
        s += env[i] * (1 - f) + env[i + 1] * f;
    }
    return s;
}

double periodOf(double bpm, double fps) {
    return 60 / bpm * fps;
}

Fit fullFit(const std::vector<double>& env, double bpm, double fps) {
    const double p = periodOf(bpm, fps);
    Fit best;
    for (double o = 0; o < p; o += 0.2) {
        const double s = combSum(env, p, o);
        if (s > best.sum) best = {o, s};
    }
    return best;
}

Fit seededFit(const std::vector<double>& env, double bpm, double fps, double seed) {
    const double p = periodOf(bpm, fps);
    Fit best;
    double o = seed - 2;
    // Counted, not compared: twenty additions of 0.2 may overshoot seed + 2 by a hair.
    for (int j = 0; j < 21; ++j, o += 0.2) {
        const double w = o - std::floor(o / p) * p;
        const double s = combSum(env, p, w);
        if (s > best.sum) best = {w, s};
    }
    return best;
}

// The comb walked in 0.01 % steps, `passos` of them up and as many down from
// `bpm` (150: 1.5 %), each step carrying its phase to the next: the best fit,
// its tempo into `bpm`.
Fit noPente(const std::vector<double>& env, double fps, double& bpm, int passos = 150) {
    const double folded = bpm;
    Fit fit = fullFit(env, folded, fps);
    double bestBpm = folded;
    // Up and down from the fold, each a chain of small steps that carries its
    // phase along; the two chains are independent, so they run side by side.
    struct Melhor {
        Fit fit;
        double bpm;
    };
    // Each chain in two halves, four threads: the far half starts from a full
    // phase scan at its first step instead of the near half's carried phase.
    auto subir = [&](int direction, int de, int ate, const Fit& inicio) {
        Melhor m{fit, folded};
        double seed = inicio.phase;
        for (int d = de; d <= ate; ++d) {
            const double candidate = folded * (1 + direction * d / 10000.0);
            const Fit f = seededFit(env, candidate, fps, seed);
            seed = f.phase;
            if (f.sum > m.fit.sum) m = {f, candidate};
        }
        return m;
    };
    const int metade = passos / 2 + 1;
    Melhor partes[4];
    {
        std::thread t[3];
        const int direcao[4] = {+1, +1, -1, -1};
        for (int j = 0; j < 4; ++j) {
            auto parte = [&, j] {
                const int dir = direcao[j];
                partes[j] = j % 2 == 0
                                ? subir(dir, 1, metade - 1, fit)
                                : subir(dir, metade, passos, fullFit(env, folded * (1 + dir * metade / 10000.0), fps));
            };
            if (j < 3)
                t[j] = std::thread(parte);
            else
                parte();
        }
        for (std::thread& x : t)
            x.join();
    }
    // Ties go up and near, as when the chains ran one after the other.
    for (const Melhor& m : partes)
        if (m.fit.sum > fit.sum) {
            fit = m.fit;
            bestBpm = m.bpm;
        }
    bpm = bestBpm;
    return fit;
}

}  // namespace

double coef(double fc, double sr) {
    return std::clamp(1 - std::exp(-2 * std::numbers::pi * fc / sr), 0.0001, 1.0);
}

std::vector<double> onsetEnvelope(std::span<const float> x, double sr) {
    Ataques a(sr, x.size());
    a.amostras(x);
    a.concluir();
    return a.envelope();
}

TempoRecord detectTempo(std::span<const float> x, double sr) {
    if (!(sr > 0)) return {};
    Ataques a(sr, x.size());
    a.amostras(x);
    a.concluir();
    return tempoDosAtaques(a);
}

TempoRecord tempoDosAtaques(const Ataques& ataques) {
    const double sr = ataques.sr();
    if (!(sr > 0)) return {};
    const std::vector<double>& env = ataques.envelope();
    const double fps = sr / kHop;
    if (static_cast<double>(env.size()) < 8 * fps) return {};
    // A signal without a single onset (digital silence, a constant) has no
    // tempo; the autocorrelation would otherwise report its shortest lag.
    if (std::none_of(env.begin(), env.end(), [](double v) { return v > 0; })) return {};

    const int minLag = static_cast<int>(std::floor(0.3 * fps));
    const int maxLag = static_cast<int>(std::ceil(1.0 * fps));
    const auto n = static_cast<int>(env.size());
    std::vector<double> score(static_cast<std::size_t>(maxLag) + 1, 0.0);
    for (int lag = minLag; lag <= maxLag; ++lag) {
        double s = 0;
        int terms = 0;
        for (int i = 0; i + 2 * lag < n; ++i, ++terms)
            s += env[i] * env[i + lag] + 0.5 * env[i] * env[i + 2 * lag];
        score[lag] = terms ? s / terms : 0;
    }
    int best = minLag;
    double bestV = score[minLag];
    for (int lag = minLag + 1; lag <= maxLag; ++lag) {
        if (score[lag] > bestV) {
            best = lag;
            bestV = score[lag];
        }
    }
    double lag = best;
    if (best > minLag && best < maxLag) {
        const double a = score[best - 1], b = bestV, c = score[best + 1];
        const double d = a - 2 * b + c;
        if (d != 0) lag = best + 0.5 * (a - c) / d;
    }
    double folded = 60 * fps / lag;
    while (folded < 82)
        folded *= 2;
    while (folded > 175)
        folded /= 2;

    double bestBpm = folded;
    Fit fit = noPente(env, fps, bestBpm);
    double total = 0;
    for (double v : score)
        total += v;
    const double mean = total / (maxLag + 1);
    TempoRecord r;
    r.confidence = mean > 0 ? std::min(1.0, bestV / (3 * mean)) : 0;

    // A relative at 2/3, 3/4, 4/5... whose pulses carry more onsets is the
    // beat's level; failing that (the gap between two kicks of a swung
    // pattern, 4/5 of a half-time beat), the family the bands repeat on. A new
    // level's period is known to a tenth of a percent or better: the comb
    // walks 0.3 % around it for the tempo and its phase (the whole 1.5 % would
    // cost five times as much), and as far as the mean period the short lags
    // give where a wandering tempo smears the long ones.
    constexpr int kPassosNoNovoNivel = 30;
    double periodo = periodOf(bestBpm, fps);
    double fase = fit.phase;
    // `p` and `q`: the new level's period as two estimates (frames); the comb
    // walks from between them to past both.
    auto mudarDeNivel = [&](double p, double q) {
        const int passos = std::min(150, kPassosNoNovoNivel + static_cast<int>(std::abs(std::log(p / q)) * 5000));
        bestBpm = 60 * fps / std::sqrt(p * q);
        fase = noPente(env, fps, bestBpm, passos).phase;
        periodo = periodOf(bestBpm, fps);
    };
    if (const double p = periodoMaisSaliente(env, periodo, fps); p != periodo) mudarDeNivel(p, p);
    const RepeticaoDasBandas repeticao(ataques);
    if (const double p = familiaMaisRepetida(repeticao, periodo); p != periodo) mudarDeNivel(p, repeticao.picoPerto(p));
    // Every beat's attack, period and phase together; then the level the drums
    // say, fitted again at that level.
    const std::span<const float> fino = ataques.fino();
    AjusteDaGrade g = ajustarGrade(fino, Ataques::kHopFino, sr, periodo * kHop, fase * kHop);
    // Soft attacks (pads swelling in) scatter around the line: there the comb,
    // which weighs the whole envelope, knows the period better; the line keeps its phase.
    if (g.espalhamento > 0.0025 * sr && periodo == periodOf(bestBpm, fps)) g.periodo = periodo * kHop;
    // Of the two grids at twice a period, the one on the stronger onsets.
    auto faseNoDobro = [&](double periodo2, double fase2) {
        const double p2 = 2 * periodo2 / kHop;
        const double o = std::fmod(fase2, 2 * periodo2) / kHop;
        return combSum(env, p2, std::fmod(o + periodo2 / kHop, p2)) > combSum(env, p2, o) ? fase2 + periodo2 : fase2;
    };
    const double fator = fatorDoNivel(ataques, g.periodo, g.fase);
    if (fator != 1) {
        const double novaFase = fator == 2 ? faseNoDobro(g.periodo, g.fase) : g.fase;
        g = ajustarGrade(fino, Ataques::kHopFino, sr, g.periodo * fator, novaFase);
    }
    if (naContraBatida(ataques, g.periodo, g.fase))
        g = ajustarGrade(fino, Ataques::kHopFino, sr, g.periodo, g.fase + g.periodo / 2);
    if (const int q = quartoDaBatida(ataques, g.periodo, g.fase); q == 1 || q == 3)
        g = ajustarGrade(fino, Ataques::kHopFino, sr, g.periodo, g.fase + q * g.periodo / 4);
    double bpm = 60 * sr / g.periodo;
    double periodoExato = g.periodo;
    // The range's edges with the fit's own margin: a track at 175 that the
    // line reads as 175.03 is still at its level, not at 87.52.
    constexpr double kMargem = 0.05;
    while (bpm < 82 - kMargem) {
        bpm *= 2;
        periodoExato /= 2;
    }
    // Above 190 the drums' evidence chose a level the fold undoes (a
    // four-on-the-floor read at twice its tempo); up to it, the music's beat
    // is faster than the range, and its bars are two of the grid's lines long.
    const bool metade = bpm > 175 + kMargem && bpm <= 190;
    while (bpm > 175 + kMargem) {
        g.fase = faseNoDobro(periodoExato, g.fase);
        bpm /= 2;
        periodoExato *= 2;
    }
    // The period to the microsecond, at the level shown: bars of the music
    // repeat at whole multiples of it.
    {
        const double refinado = periodoPelaRepeticao(fino, Ataques::kHopFino, periodoExato);
        g.periodo *= refinado / periodoExato;
        bpm *= periodoExato / refinado;
        periodoExato = refinado;
    }
    r.bpm = std::floor(bpm * 100 + 0.5) / 100;
    r.metadeDoPulso = metade;
    const DerivaDoAndamento deriva = derivaDoAndamento(env, fps, g.periodo / kHop, g.fase / kHop);
    r.tempoVaria = deriva.varia;
    // Measured at the fit's level, told at the level shown.
    const double nivel = r.bpm * g.periodo / (60 * sr);
    r.variacaoBpm = deriva.variacaoBpm * nivel;
    // A drifting tempo is shown as its average: the straight line through the
    // attacks follows whichever stretches fit it best.
    if (deriva.periodoMedio > 0) {
        r.bpm = std::floor(60 * fps / deriva.periodoMedio * nivel * 100 + 0.5) / 100;
        // The average may leave the range the fit sat in at its edge (a band
        // at 81.97 by the line, 81.30 on average): shown folded, as any tempo.
        while (r.bpm < 82 - kMargem) {
            r.bpm = std::floor(r.bpm * 2 * 100 + 0.5) / 100;
            r.variacaoBpm *= 2;
        }
        while (r.bpm > 175 + kMargem) {
            r.bpm = std::floor(r.bpm / 2 * 100 + 0.5) / 100;
            r.variacaoBpm /= 2;
        }
    }
    // The grid keeps the two-decimal tempo (what the players read); its phase
    // is the fit's at the middle of the track, so the rounding's drift is
    // shared between both ends, and then it moves onto the attack.
    const double periodoGrade = 60 / r.bpm * sr;
    const double meio = static_cast<double>(fino.size()) * Ataques::kHopFino / 2;
    const double kMeio = std::round((meio - g.fase) / periodoExato);
    const double noMeio = g.fase + kMeio * periodoExato;
    double inicio = noMeio - std::floor(noMeio / periodoGrade) * periodoGrade;
    r.firstBeat = faseNoAtaque(fino, Ataques::kHopFino, sr, r.bpm, inicio, ataques.graves(), kHop);
    return r;
}

}  // namespace zunda::analysis
