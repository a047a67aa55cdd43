#pragma once
// Gain: out = in × gain, per sample.
//
// Thread rules: construction and `gain`'s scheduling on the UI thread;
// process() on the audio thread only. In-place processing (&in == &out) is allowed.

#include "engine/AudioContext.h"
#include "engine/BlocoDeAudio.h"
#include "engine/Param.h"

namespace zunda::engine {

class Gain {
public:
    explicit Gain(AudioContext& ctx, float initialGain = 1.0f) noexcept : gain(ctx, initialGain) {}

    Param gain;

    void process(const BlocoDeAudio& in, BlocoDeAudio& out) noexcept;
};

}  // namespace zunda::engine
