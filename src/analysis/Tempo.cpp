#include "analysis/Tempo.h"

// Tempo in four steps: an autocorrelation of the onset envelope finds the
// period, folding brings it into the range dance music lives in, a comb of
// pulses walked in 0.01 % steps finds the hundredths and the phase, and the
// phase then moves onto the attack of the beats (FaseNoAtaque). Each comb candidate only searches ±2 frames around its
// neighbour's phase: the optimal phase barely moves between neighbours, and rescanning the whole period for each of the
// 301 candidates costs about 20 times more.

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "analysis/Ataques.h"
#include "analysis/FaseNoAtaque.h"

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

    Fit fit = fullFit(env, folded, fps);
    double bestBpm = folded;
    for (int direction : {+1, -1}) {
        double seed = fit.phase;
        for (int d = 1; d <= 150; ++d) {
            const double candidate = folded * (1 + direction * d / 10000.0);
            const Fit f = seededFit(env, candidate, fps, seed);
            seed = f.phase;
            if (f.sum > fit.sum) {
                fit = f;
                bestBpm = candidate;
            }
        }
    }

    double total = 0;
    for (double v : score)
        total += v;
    const double mean = total / (maxLag + 1);
    TempoRecord r;
    r.bpm = std::floor(bestBpm * 100 + 0.5) / 100;
    // The comb's phase comes from whole onset frames; the attack of the beats is finer.
    r.firstBeat = faseNoAtaque(ataques.fino(), Ataques::kHopFino, sr, r.bpm, fit.phase / fps * sr);
    r.confidence = mean > 0 ? std::min(1.0, bestV / (3 * mean)) : 0;
    return r;
}

}  // namespace zunda::analysis
