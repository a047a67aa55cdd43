#pragma once
// Integrated loudness as EBU R128 measures it (ITU-R BS.1770-4): each channel
// K-weighted (a high shelf of +4 dB above about 1.7 kHz, then a high-pass at
// 38 Hz), mean squares over 400 ms blocks every 100 ms, summed over the
// channels; blocks under -70 LUFS are dropped, then those more than 10 LU
// under the level of the rest; what remains, in LUFS. Fed block by block as a
// file decodes, so a track is measured without holding it whole.
//
// Thread rules: one meter per thread; pure arithmetic.

#include <cstddef>
#include <span>
#include <vector>

namespace zunda::analysis {

class MedidorDeLoudness {
public:
    // Channels beyond the first two are left out (as surround is not music
    // for a DJ); a mono file counts as one channel, as BS.1770 sums it.
    MedidorDeLoudness(double taxa, int canais);

    // The next n frames, one pointer per channel.
    void bloco(std::span<const float* const> canais, std::size_t n);

    // The integrated loudness so far, in LUFS; nothing under the gates
    // (silence, or less than 400 ms of audio) gives kSemMedida.
    double integrada() const;

    static constexpr double kSemMedida = -200;

private:
    struct Biquad {
        double b0, b1, b2, a1, a2;
        double z1 = 0, z2 = 0;
        double operator()(double x) noexcept {
            const double y = b0 * x + z1;
            z1 = b1 * x - a1 * y + z2;
            z2 = b2 * x - a2 * y;
            return y;
        }
    };

    int canais_;
    std::size_t passo_;  // 100 ms in frames
    std::vector<Biquad> prefiltro_, passaAltas_;
    double somaDoPasso_ = 0;  // K-weighted squares of the step under way, summed over channels
    std::size_t noPasso_ = 0;
    std::vector<double> passos_;  // each finished step's sum
    std::vector<double> blocos_;  // each 400 ms block's mean square
};

// The loudness of whole planar channels at once.
double loudnessIntegrada(std::span<const std::vector<float>> canais, double taxa);

}  // namespace zunda::analysis
