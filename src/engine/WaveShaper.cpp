#include "engine/WaveShaper.h"

#include <cmath>

namespace zunda::engine {

void WaveShaper::setCurve(std::vector<float> curve) {
    if (curve.size() < 2) curve.clear();
    curve_.set(std::make_unique<std::vector<float>>(std::move(curve)));
}

float WaveShaper::shape(const std::vector<float>& curve, float x) noexcept {
    const auto n = static_cast<int>(curve.size());
    const float v = 0.5f * static_cast<float>(n - 1) * (x + 1.0f);
    if (!(v > 0.0f)) return curve[0];  // also catches NaN
    if (v >= static_cast<float>(n - 1)) return curve[static_cast<std::size_t>(n - 1)];
    const int k = static_cast<int>(v);
    const float f = v - static_cast<float>(k);
    return (1.0f - f) * curve[static_cast<std::size_t>(k)] + f * curve[static_cast<std::size_t>(k) + 1];
}

void WaveShaper::process(const BlocoDeAudio& in, BlocoDeAudio& out) noexcept {
    const std::vector<float>* curve = curve_.acquire();
    if (!curve || curve->empty()) {
        out.copyFrom(in);
        return;
    }
    const int channels = in.channels;
    if (in.silent) {
        // Silence maps to the curve's value at 0, which need not be 0.
        const float y = shape(*curve, 0.0f);
        if (y == 0.0f) {
            out.clear(channels);
            return;
        }
        out.channels = channels;
        out.silent = false;
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < kQuantumFrames; ++i)
                out.data[c][i] = y;
        return;
    }
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < kQuantumFrames; ++i)
            out.data[c][i] = shape(*curve, in.data[c][i]);
    out.channels = channels;
    out.silent = false;
}

}  // namespace zunda::engine
