#pragma once
// What the tests measure on rendered or decoded audio: RMS, peak and decibels.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace zunda::testing {

// RMS of x[de, ate); 0 for an empty span.
inline double rms(const std::vector<float>& x, std::size_t de = 0, std::size_t ate = SIZE_MAX) {
    ate = std::min(ate, x.size());
    double s = 0;
    for (std::size_t i = de; i < ate; ++i)
        s += static_cast<double>(x[i]) * x[i];
    return ate > de ? std::sqrt(s / static_cast<double>(ate - de)) : 0;
}

// Largest |x| in x[de, ate).
inline double pico(const std::vector<float>& x, std::size_t de = 0, std::size_t ate = SIZE_MAX) {
    double p = 0;
    for (std::size_t n = de; n < ate && n < x.size(); ++n)
        p = std::max(p, std::fabs(static_cast<double>(x[n])));
    return p;
}

// Amplitude ratio in decibels.
inline double db(double x) {
    return 20 * std::log10(x);
}

}  // namespace zunda::testing
