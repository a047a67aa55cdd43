#include "engine/Gain.h"

namespace zunda::engine {

void Gain::process(const BlocoDeAudio& in, BlocoDeAudio& out) noexcept {
    gain.render();
    if (in.silent || (gain.isConstant() && gain.constantValue() == 0.0f)) {
        out.clear(in.channels);
        return;
    }
    out.copyFrom(in);
    if (gain.isConstant()) {
        const float g = gain.constantValue();
        if (g == 1.0f) return;
        for (int c = 0; c < out.channels; ++c)
            for (int i = 0; i < kQuantumFrames; ++i)
                out.data[c][i] *= g;
    } else {
        const float* g = gain.values();
        for (int c = 0; c < out.channels; ++c)
            for (int i = 0; i < kQuantumFrames; ++i)
                out.data[c][i] *= g[i];
    }
}

}  // namespace zunda::engine
