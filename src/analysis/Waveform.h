#pragma once
// The deck's waveform: peaks and three-band RMS per bucket of 256 samples.
//
// Thread rules: pure, any thread.

#include <span>
#include <vector>

namespace zunda::analysis {

inline constexpr int kWaveformBucket = 256;

struct Waveform {
    int bucket = kWaveformBucket;
    int n = 0;                 // points: ceil(samples / 256)
    std::vector<float> peaks;  // 2 * n: minimum (<= 0) then maximum (>= 0) per point
    std::vector<float> bands;  // 3 * n: RMS of low, mid, high per point
};

Waveform buildWaveform(std::span<const float> x, double sr);

}  // namespace zunda::analysis
