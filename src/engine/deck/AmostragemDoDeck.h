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

// Catmull-Rom cubic interpolation at p, for 1 <= p < frames - 2 (four neighbours exist).
inline float readCubicInterior(const float* x, double p) noexcept {
    const auto i = static_cast<std::int64_t>(p);
    const float f = static_cast<float>(p - static_cast<double>(i));
    const float y0 = x[i - 1], y1 = x[i], y2 = x[i + 1], y3 = x[i + 2];
    const float a = -0.5f * y0 + 1.5f * y1 - 1.5f * y2 + 0.5f * y3;
    const float b = y0 - 2.5f * y1 + 2.0f * y2 - 0.5f * y3;
    const float c = -0.5f * y0 + 0.5f * y2;
    return ((a * f + b) * f + c) * f + y1;
}

// Catmull-Rom cubic interpolation at position p. Within one frame of either end
// there are not four neighbours, so the nearest sample stands in.
inline float readCubic(const float* x, std::int64_t frames, double p) noexcept {
    if (p < 1.0 || p >= static_cast<double>(frames - 2)) return sampleAt(x, frames, roundHalfUp(p));
    return readCubicInterior(x, p);
}

// The same interpolation as four weights for a fixed fraction f, for reading a
// run of whole-frame steps (a keylock grain) without recomputing them.
struct PesosCubicos {
    float w0, w1, w2, w3;
    explicit PesosCubicos(float f) noexcept {
        const float f2 = f * f, f3 = f2 * f;
        w0 = -0.5f * f3 + f2 - 0.5f * f;
        w1 = 1.5f * f3 - 2.5f * f2 + 1.0f;
        w2 = -1.5f * f3 + 2.0f * f2 + 0.5f * f;
        w3 = 0.5f * f3 - 0.5f * f2;
    }
    // y at x[i] + f, with x[i - 1] ... x[i + 2] inside the track.
    float at(const float* x, std::int64_t i) const noexcept {
        return w0 * x[i - 1] + w1 * x[i] + w2 * x[i + 1] + w3 * x[i + 2];
    }
    // out[k] = y at x[i0 + k] + f for k < len (contiguous reads: the loop vectorises).
    void run(const float* __restrict x, std::int64_t i0, float* __restrict out, int len) const noexcept {
        const float* p = x + i0;
        for (int k = 0; k < len; ++k)
            out[k] = w0 * p[k - 1] + w1 * p[k] + w2 * p[k + 1] + w3 * p[k + 2];
    }
};

}  // namespace zunda::engine::deck

namespace zunda::engine::deck {

// The playhead's step of one output frame at speed r. An active loop longer
// than 32 frames wraps (once per frame, as a plain continuation); a shorter one
// holds its place only against the end-of-track stop.
struct PassoDaLeitura {
    static constexpr double kMinWrap = 32;
    bool wraps = false;
    double start = 0, end = 0, len = 0;

    static PassoDaLeitura of(bool loopActive, double loopStart, double loopEnd) noexcept {
        PassoDaLeitura s;
        s.len = loopEnd - loopStart;
        s.wraps = loopActive && s.len > kMinWrap;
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
