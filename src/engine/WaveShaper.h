#pragma once
// Wave shaper: each sample is looked up on a curve spread evenly over the
// input range −1..1, with linear interpolation between points and no
// oversampling; inputs beyond the range take the end points. Without a curve
// the signal passes unchanged.
//
// Thread rules: construction and setCurve() on the UI thread; process() and
// shape() on the audio thread only.

#include <memory>
#include <vector>

#include "engine/AudioContext.h"
#include "engine/BlocoDeAudio.h"
#include "engine/Repasse.h"

namespace zunda::engine {

class WaveShaper {
public:
    explicit WaveShaper(AudioContext& ctx) noexcept { (void)ctx; }

    // UI thread: the curve in use from the next quantum. Fewer than 2 points
    // removes it.
    void setCurve(std::vector<float> curve);

    void process(const BlocoDeAudio& in, BlocoDeAudio& out) noexcept;

    // The curve's value at x (the same law as process()).
    static float shape(const std::vector<float>& curve, float x) noexcept;

private:
    Repasse<std::vector<float>> curve_;
};

}  // namespace zunda::engine
