#pragma once
// What the tempo detector reads from a signal, gathered one sample at a time so
// a track can be analysed while it is still being decoded: the onset envelope
// (rises of the kick band and of the hats band per hop of 512 samples) and a
// fine level (mean square per 64 samples) that places the grid on the attack
// of the beats once the tempo is known. The rises of three bands are also kept
// apart per hop (kick, snare and clap, hats): which of them repeats every beat,
// every other beat or every bar is what tells the beat from its half or double.
//
// Thread rules: one object per thread; no shared state.

#include <algorithm>
#include <cstddef>
#include <span>
#include <vector>

namespace zunda::analysis {

class Ataques {
public:
    static constexpr int kHop = 512;
    static constexpr int kHopFino = 64;

    // `quadrosPrevistos` only sizes the arrays (0: unknown).
    explicit Ataques(double sr, std::size_t quadrosPrevistos = 0);

    // The next sample.
    void amostra(float x) {
        e_.passo(*this, x);
        if (++nFino_ == kHopFino) fecharFino();
        if (++n_ == kHop) fecharQuadro();
    }
    // The next samples, a fine hop at a time with the filters' state in locals
    // (in members it would go through memory on every sample); the same figures
    // as sample by sample.
    void amostras(std::span<const float> x) {
        std::size_t i = 0;
        while (i < x.size()) {
            const std::size_t ate = std::min(x.size(), i + static_cast<std::size_t>(kHopFino - nFino_));
            Estado e = e_;
            for (std::size_t k = i; k < ate; ++k)
                e.passo(*this, x[k]);
            e_ = e;
            // The coarse hop is a whole number of fine hops, and both start together.
            nFino_ += static_cast<int>(ate - i);
            n_ += static_cast<int>(ate - i);
            i = ate;
            if (nFino_ == kHopFino) fecharFino();
            if (n_ == kHop) fecharQuadro();
        }
    }
    // After the last sample: scales the envelope to 0..1. A trailing partial hop is ignored.
    void concluir();

    // One value per full hop of 512 samples; 0..1 once concluded.
    const std::vector<double>& envelope() const { return env_; }
    // Mean square of each full hop of 64 samples.
    const std::vector<float>& fino() const { return fino_; }
    // Rises per hop of the kick band (below 150 Hz), the snare band (1 to
    // 5 kHz, steep below) and the hats band (above 6 kHz), unscaled.
    const std::vector<float>& graves() const { return graves_; }
    const std::vector<float>& medios() const { return medios_; }
    const std::vector<float>& agudos() const { return agudos_; }
    double sr() const { return sr_; }

private:
    void fecharQuadro();
    void fecharFino();

    double sr_;
    double a_, ah_;     // the kick band's low-pass (150 Hz) and the hats' split (6 kHz)
    double am1_, am2_;  // the snare band's edges (1 kHz and 5 kHz)
    // The filters and the sums of the hops under way.
    struct Estado {
        double lp = 0, hp = 0, h1 = 0, h2 = 0, h3 = 0, m2 = 0, sl = 0, sh = 0, sm = 0, sf = 0;
        void passo(const Ataques& a, float x) {
            const double v = x;
            lp += a.a_ * (v - lp);
            hp += a.ah_ * (v - hp);
            const double h = v - hp;
            // Three high-passes keep the kick's body out; a low-pass keeps most of the hats out.
            h1 += a.am1_ * (v - h1);
            const double u1 = v - h1;
            h2 += a.am1_ * (u1 - h2);
            const double u2 = u1 - h2;
            h3 += a.am1_ * (u2 - h3);
            m2 += a.am2_ * ((u2 - h3) - m2);
            sl += lp * lp;
            sh += h * h;
            sm += m2 * m2;
            sf += v * v;
        }
    };
    Estado e_;
    double prevLow_ = 0, prevHigh_ = 0, prevMid_ = 0, maior_ = 0;
    int n_ = 0, nFino_ = 0;
    std::vector<double> env_;
    std::vector<float> fino_;
    std::vector<float> graves_, medios_, agudos_;
};

}  // namespace zunda::analysis
