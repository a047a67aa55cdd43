#pragma once
// The levels energy and sections are found from, gathered one sample at a time
// (RMS and high-band RMS per block of 0.05 s), so a track is measured while it
// decodes; the figures themselves wait for the tempo and the first beat.
//
// Thread rules: one object per thread; no shared state.

#include <algorithm>
#include <cstddef>
#include <span>
#include <vector>

#include "analysis/EnergiaESecoes.h"

namespace zunda::analysis {

class Ataques;
class CromaCurto;

class EnergiaEmBlocos {
public:
    // `quadrosPrevistos` only sizes the arrays (0: unknown).
    explicit EnergiaEmBlocos(double sr, std::size_t quadrosPrevistos = 0);

    // The next sample.
    void amostra(float x) { amostras(std::span(&x, 1)); }
    // The same, a block at a time with the filters' state in locals (in
    // members it would go through memory on every sample).
    void amostras(std::span<const float> x) {
        if (bl_ == 0) return;
        std::size_t i = 0;
        while (i < x.size()) {
            const std::size_t ate = std::min(x.size(), i + (bl_ - k_));
            double hp = hp_, lp = lp_, s = s_, sa = sa_, sg = sg_;
            for (std::size_t j = i; j < ate; ++j) {
                const double v = x[j];
                hp += a_ * (v - hp);
                lp += ag_ * (v - lp);
                const double h = v - hp;
                s += v * v;
                sa += h * h;
                sg += lp * lp;
            }
            hp_ = hp, lp_ = lp, s_ = s, sa_ = sa, sg_ = sg;
            k_ += ate - i;
            i = ate;
            if (k_ == bl_) fecharBloco();
        }
    }

    // Energy and sections of a track of `quadros` samples at that tempo, first
    // beat and bar 1 (`compassoMs`); `croma`, when given, lets harmonic changes
    // mark sections too, and `golpes` (the same track's attacks) notes and claps
    // coming in or going.
    EnergiaESecoes resultado(double bpm, double primeiroMs, std::size_t quadros, double compassoMs,
                             const CromaCurto* croma = nullptr, const Ataques* golpes = nullptr) const;

    // RMS per full block, and the block's length in samples.
    const std::vector<double>& rms() const { return rms_; }
    std::size_t bloco() const { return bl_; }

private:
    void fecharBloco();

    double sr_;
    std::size_t bl_;  // samples per block; 0 without a valid rate
    double a_;        // the 4 kHz low-pass whose remainder is the high band
    double ag_;       // the 150 Hz low-pass: kick and bass
    double hp_ = 0, lp_ = 0, s_ = 0, sa_ = 0, sg_ = 0;
    std::size_t k_ = 0;
    std::vector<double> rms_, agudo_, grave_;  // per full block; a trailing partial block is ignored
};

}  // namespace zunda::analysis
