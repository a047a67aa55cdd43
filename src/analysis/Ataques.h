#pragma once
// What the tempo detector reads from a signal, gathered one sample at a time so
// a track can be analysed while it is still being decoded: the onset envelope
// (rises of the kick band and of the hats band per hop of 512 samples) and a
// fine level (mean square per 64 samples) that places the grid on the attack
// of the beats once the tempo is known.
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
        sl_ += lp_ * lp_;
        sh_ += h * h;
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
    double sr() const { return sr_; }

private:
    void fecharQuadro();
    void fecharFino();

    double sr_;
    double a_, ah_;  // the kick band's low-pass (150 Hz) and the hats' split (6 kHz)
    double lp_ = 0, hp_ = 0, sl_ = 0, sh_ = 0, sf_ = 0;
    double prevLow_ = 0, prevHigh_ = 0, maior_ = 0;
    int n_ = 0, nFino_ = 0;
    std::vector<double> env_;
    std::vector<float> fino_;
};

}  // namespace zunda::analysis
