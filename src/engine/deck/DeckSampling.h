#pragma once
// Reading a track's samples at fractional positions. Audio thread; pure.

#include <cmath>
#include <cstdint>

namespace zunda::engine::deck {

// Nearest whole frame with halves upward, as the cubic reader's edges and the
// keylock search use it.
inline std::int64_t roundHalfUp(double p) noexcept {
    return static_cast<std::int64_t>(std::floor(p + 0.5));
}

// The sample at a whole frame, 0 outside the track.
inline float sampleAt(const float* x, std::int64_t frames, std::int64_t i) noexcept {
    return (i >= 0 && i < frames) ? x[i] : 0.0f;
}

// Catmull-Rom cubic interpolation at position p. Within one frame of either end
// there are not four neighbours, so the nearest sample stands in.
inline float readCubic(const float* x, std::int64_t frames, double p) noexcept {
    if (p < 1.0 || p >= static_cast<double>(frames - 2)) return sampleAt(x, frames, roundHalfUp(p));
    const auto i = static_cast<std::int64_t>(p);
    const float f = static_cast<float>(p - static_cast<double>(i));
    const float y0 = x[i - 1], y1 = x[i], y2 = x[i + 1], y3 = x[i + 2];
    const float a = -0.5f * y0 + 1.5f * y1 - 1.5f * y2 + 0.5f * y3;
    const float b = y0 - 2.5f * y1 + 2.0f * y2 - 0.5f * y3;
    const float c = -0.5f * y0 + 0.5f * y2;
    return ((a * f + b) * f + c) * f + y1;
}

}  // namespace zunda::engine::deck

namespace zunda::engine::deck {

// The playhead's step of one output frame at speed r. An active loop longer
// than 32 frames wraps (once per frame, as a plain continuation); a shorter one
// holds its place only against the end-of-track stop.
struct PlayheadStep {
    static constexpr double MIN_WRAP = 32;
    bool wraps = false;
    double start = 0, end = 0, len = 0;

    static PlayheadStep of(bool loopActive, double loopStart, double loopEnd) noexcept {
        PlayheadStep s;
        s.len = loopEnd - loopStart;
        s.wraps = loopActive && s.len > MIN_WRAP;
        s.start = loopStart;
        s.end = loopEnd;
        return s;
    }

    double operator()(double p, double r) const noexcept {
        p += r;
        if (wraps) {
            if (p >= end) {
                p -= len;
            } else if (p < start) {
                p += len;
            }
        }
        return p;
    }
};

}  // namespace zunda::engine::deck
