#pragma once
// When a scheduled source (an oscillator, a buffer player) sounds: from its
// start frame until its stop frame. A start or stop in the past means now.
//
// Thread rules: audio thread only (changed by commands, read while rendering).

#include <algorithm>
#include <cstdint>
#include <limits>

#include "engine/Constantes.h"

namespace zunda::engine {

struct InicioEFim {
    static constexpr std::int64_t kNever = std::numeric_limits<std::int64_t>::max();
    std::int64_t startFrame = -1;  // -1: never started
    std::int64_t stopFrame = kNever;
    bool begun = false;  // the first frame since the start has been made

    void start(std::int64_t frame, std::int64_t now) noexcept {
        startFrame = std::max(frame, now);
        stopFrame = kNever;
        begun = false;
    }
    void stop(std::int64_t frame, std::int64_t now) noexcept {
        if (startFrame >= 0) stopFrame = std::max(frame, now);
    }
    // Nothing sounds in the quantum that starts at n0.
    bool silentFrom(std::int64_t n0) const noexcept {
        return startFrame < 0 || startFrame >= n0 + kQuantumFrames || stopFrame <= n0;
    }
    bool sounds(std::int64_t n) const noexcept { return n >= startFrame && n < stopFrame; }
};

}  // namespace zunda::engine
