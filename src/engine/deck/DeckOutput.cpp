#include "engine/deck/DeckOutput.h"

namespace zunda::engine {

DeckOutput::DeckOutput(AudioContext& ctx, DeckProcessor& node) noexcept : gain(ctx, 1.0f), node_(node) {
    block_.clear(2);
}

const AudioBlock& DeckOutput::render(const Quantum& q) noexcept {
    if (renderedFrame_ == q.frame) return block_;
    renderedFrame_ = q.frame;
    block_.channels = 2;
    block_.silent = !node_.process(block_.channel(0), block_.channel(1), kQuantumFrames, q.time);
    gain.render();
    if (block_.silent) return block_;
    if (gain.isConstant()) {
        const float g = gain.constantValue();
        if (g == 1.0f) return block_;
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < kQuantumFrames; ++i) block_.data[c][i] *= g;
    } else {
        const float* g = gain.values();
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < kQuantumFrames; ++i) block_.data[c][i] *= g[i];
    }
    return block_;
}

}  // namespace zunda::engine
