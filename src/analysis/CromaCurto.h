#pragma once
// The harmony over time, coarse but cheap: a 12-note chroma of the bass
// (below 250 Hz, where the bass's notes keep their first two partials) and one of the rest (up to 2 kHz) every 2048
// samples of the signal decimated to about 11 kHz (0.19 s), gathered as the track decodes. Chords and bass notes change
// on the bar lines, so where they change tells where bar 1 is; it also tells the sections apart.
//
// Thread rules: one object per thread; no shared state.

#include <array>
#include <cstddef>
#include <vector>

namespace zunda::analysis {

class CromaCurto {
public:
    static constexpr double kTopoDoGrave = 250;  // Hz
    static constexpr std::size_t N = 2048;
    using Croma = std::array<float, 12>;

    // `quadrosPrevistos` only sizes the arrays (0: unknown).
    explicit CromaCurto(double sr, std::size_t quadrosPrevistos = 0);

    // The next sample. Inline: the collection's analysis runs it in one loop with the other analysers.
    void amostra(float x) {
        if (fator_ == 0) return;
        soma_ += x;
        if (++k_ == fator_) {
            buf_.push_back(static_cast<float>(soma_ / static_cast<double>(fator_)));
            soma_ = 0;
            k_ = 0;
            if (buf_.size() == N) quadro();
        }
    }

    // Samples of the original signal per frame; frame i covers [i, i + 1) of them.
    double passo() const { return static_cast<double>(N * fator_); }
    // Per frame, each summing to 1 (or all zeros for silence).
    const std::vector<Croma>& agudos() const { return agudos_; }
    const std::vector<Croma>& graves() const { return graves_; }

private:
    void quadro();

    std::size_t fator_ = 0;
    std::size_t k_ = 0;
    double soma_ = 0;
    std::vector<float> buf_;
    std::vector<int> notaDoBin_;  // pitch class of each bin, -1 when it counts for nothing
    std::vector<bool> grave_;     // the bin belongs to the bass
    std::vector<double> janela_;
    std::vector<float> re_, im_;
    std::vector<double> mag_;
    std::vector<Croma> agudos_, graves_;
};

// 1 - the cosine of two chroma vectors: 0 when alike, up to 1 when they share nothing.
double distanciaDeCroma(const std::array<double, 12>& a, const std::array<double, 12>& b);

}  // namespace zunda::analysis
