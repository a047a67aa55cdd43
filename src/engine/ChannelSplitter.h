#pragma once
// Channel splitter: one mono block per input channel. A mono input leaves the
// second output silent (channels are taken as they are, not up-mixed).
//
// Thread rules: process() on the audio thread only; no state.

#include "engine/BlocoDeAudio.h"

namespace zunda::engine {

class ChannelSplitter {
public:
    static void process(const BlocoDeAudio& in, BlocoDeAudio& left, BlocoDeAudio& right) noexcept {
        auto take = [&](int c, BlocoDeAudio& out) {
            if (c >= in.channels || in.silent) {
                out.clear(1);
                return;
            }
            out.channels = 1;
            out.silent = false;
            std::copy(in.data[c], in.data[c] + kQuantumFrames, out.data[0]);
        };
        take(1, right);  // first, so that `left` may be `in` itself
        take(0, left);
    }
};

}  // namespace zunda::engine
