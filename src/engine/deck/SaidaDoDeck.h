#pragma once
// The deck's output: a gain (1 by default) fed by the transport processor.
// Whatever takes the deck (the mixer's channel, a headphone cue path, the
// benchmark) pulls it; the processor renders once per quantum however many
// pull it.
//
// Thread rules: `gain` scheduling from the UI thread (see Param); render() on
// the audio thread only.

#include <cstdint>

#include "engine/BlocoDeAudio.h"
#include "engine/FonteDeSom.h"
#include "engine/Gain.h"
#include "engine/deck/ProcessadorDoDeck.h"

namespace zunda::engine {

class SaidaDoDeck : public Gain {
public:
    SaidaDoDeck(AudioContext& ctx, ProcessadorDoDeck& node) noexcept : Gain(ctx, 1.0f), node_(node) {}

    // Audio thread. This quantum's output (rendered on the first pull).
    const BlocoDeAudio& render(const Quantum& q) noexcept;

private:
    ProcessadorDoDeck& node_;
    BlocoDeAudio block_;
    std::int64_t renderedFrame_ = -1;
};

}  // namespace zunda::engine
