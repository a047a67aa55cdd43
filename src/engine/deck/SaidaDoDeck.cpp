/*
 * Fills a block from the transport processor, then applies the gain in place.
 */
#include "engine/deck/SaidaDoDeck.h"

namespace zunda::engine {

const BlocoDeAudio& SaidaDoDeck::render(const Quantum& q) noexcept {
    // Rendering again for the same frame would advance the playhead twice.
    if (renderedFrame_ == q.frame) return block_;
    renderedFrame_ = q.frame;
    block_.channels = 2;
    block_.silent = !node_.process(block_.channel(0), block_.channel(1), kQuantumFrames, q.time);
    process(block_, block_);
    return block_;
}

}  // namespace zunda::engine
