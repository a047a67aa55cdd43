#pragma once
// Channel merger: each input, mixed down to mono, becomes one channel of the
// output (input 0 left, input 1 right).
//
// Thread rules: process() on the audio thread only; no state.

#include "engine/BlocoDeAudio.h"

namespace zunda::engine {

class ChannelMerger {
public:
    static void process(const BlocoDeAudio& left, const BlocoDeAudio& right, BlocoDeAudio& out) noexcept {
        float l[kQuantumFrames];
        float r[kQuantumFrames];
        left.downmixTo(l);
        right.downmixTo(r);
        const bool silent = left.silent && right.silent;
        out.channels = 2;
        std::copy(l, l + kQuantumFrames, out.data[0]);
        std::copy(r, r + kQuantumFrames, out.data[1]);
        out.silent = silent;
    }
};

}  // namespace zunda::engine
