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

    // The next sample. Inline: the collection's analysis runs it in one loop with the other analysers.
    void amostra(float x) {
        const double v = x;
        lp_ += a_ * (v - lp_);
        hp_ += ah_ * (v - hp_);
        const double h = v - hp_;
        // Three high-passes keep the kick's body out; a low-pass keeps most of the hats out.
        h1_ += am1_ * (v - h1_);
        const double u1 = v - h1_;
        h2_ += am1_ * (u1 - h2_);
        const double u2 = u1 - h2_;
        h3_ += am1_ * (u2 - h3_);
        m2_ += am2_ * ((u2 - h3_) - m2_);
        const double m = m2_;
        sl_ += lp_ * lp_;
        sh_ += h * h;
        sm_ += m * m;
        sf_ += v * v;
        if (++nFino_ == kHopFino) fecharFino();
        if (++n_ == kHop) fecharQuadro();
    }
    void amostras(std::span<const float> x) {
        for (float v : x)
            amostra(v);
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
    double lp_ = 0, hp_ = 0, h1_ = 0, h2_ = 0, h3_ = 0, m2_ = 0, sl_ = 0, sh_ = 0, sm_ = 0, sf_ = 0;
    double prevLow_ = 0, prevHigh_ = 0, prevMid_ = 0, maior_ = 0;
    int n_ = 0, nFino_ = 0;
    std::vector<double> env_;
    std::vector<float> fino_;
    std::vector<float> graves_, medios_, agudos_;
};

}  // namespace zunda::analysis
