#include "analysis/Waveform.h"

#include <algorithm>
#include <cmath>

#include "analysis/Tempo.h"

namespace zunda::analysis {

Waveform buildWaveform(std::span<const float> x, double sr) {
    Waveform w;
    const std::size_t total = x.size();
    const std::size_t n = (total + kWaveformBucket - 1) / kWaveformBucket;
    w.n = static_cast<int>(n);
    w.peaks.resize(2 * n);
    w.bands.resize(3 * n);
    // The filters run across bucket borders: resetting them would click every 5.8 ms.
    const double a1 = coef(200, sr), a2 = coef(3000, sr);
    double lp = 0, lp2 = 0;
    for (std::size_t b = 0; b < n; ++b) {
        const std::size_t s = b * kWaveformBucket, e = std::min(total, s + kWaveformBucket);
        double mn = 0, mx = 0, sl = 0, sm = 0, sh = 0;
        for (std::size_t i = s; i < e; ++i) {
            const double v = x[i];
            lp += a1 * (v - lp);
            lp2 += a2 * (v - lp2);
            const double low = lp, mid = lp2 - lp, high = v - lp2;
            sl += low * low;
            sm += mid * mid;
            sh += high * high;
            mn = std::min(mn, v);
            mx = std::max(mx, v);
        }
        const double count = static_cast<double>(std::max<std::size_t>(1, e - s));
        w.peaks[2 * b] = static_cast<float>(mn);
        w.peaks[2 * b + 1] = static_cast<float>(mx);
        w.bands[3 * b] = static_cast<float>(std::sqrt(sl / count));
        w.bands[3 * b + 1] = static_cast<float>(std::sqrt(sm / count));
        w.bands[3 * b + 2] = static_cast<float>(std::sqrt(sh / count));
    }
    return w;
}

}  // namespace zunda::analysis
