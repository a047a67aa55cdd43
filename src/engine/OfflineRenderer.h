#pragma once
// Renders a source as fast as the machine allows, through the same path as the
// devices (the engine's renderizarAudio with 4 channels in routing mode 4), and
// returns the two buses. For tests and benchmarks.
//
// Thread rules: the calling thread becomes the audio thread for the duration
// of render(); nothing else may render the same context meanwhile.

#include <cstddef>

#include "engine/AudioBuffer.h"
#include "engine/AudioContext.h"
#include "engine/FonteDeSom.h"
#include "engine/MotorDeAudio.h"

namespace zunda::engine {

class OfflineRenderer {
public:
    struct Result {
        AudioBuffer master;  // 2 channels
        AudioBuffer fone;    // 2 channels
    };

    explicit OfflineRenderer(AudioContext& ctx) : engine_(ctx) { engine_.definirRoteamento(4); }

    MotorDeAudio& engine() noexcept { return engine_; }

    // Renders `frames` frames of `source` (whole quanta are rendered; the
    // result holds exactly `frames`). Can be called again to continue.
    Result render(FonteDeSom& source, std::size_t frames);

private:
    MotorDeAudio engine_;
};

}  // namespace zunda::engine
