#pragma once
// What the BEAT FX insert's engines share: the approach they schedule, the
// floor under which a loop's repeats count as ended, and the sample-by-sample
// guard against denormals in feedback loops.
//
// Thread rules: alvo() on the UI thread; relogios() on the audio thread; the
// rest on any thread.

#include <cmath>

#include "engine/Biquad.h"
#include "engine/Oscillator.h"
#include "engine/Param.h"
#include "engine/djm/Ajustes.h"

namespace zunda::engine::djm {

// Every change of the insert approaches its target with this time constant
// unless the engine says otherwise (seconds).
inline constexpr double kTcInsert = 0.006;
// A loop's repeats below this (about −160 dB) count as silence, so its tail ends.
inline constexpr float kPisoDoRastro = 1e-8f;

// An approach to `v` from now with the insert's time constant.
inline void alvo(Param& p, double v) {
    alvo(p, v, kTcInsert);
}

// Audio thread: a skipped unit's parameters still move with the clock, so
// their scheduled events are consumed on time.
inline void relogios(Biquad& f) noexcept {
    f.frequency.render();
    f.Q.render();
    f.gain.render();
    f.detune.render();
}
inline void relogios(Oscillator& o) noexcept {
    o.frequency.render();
    o.detune.render();
}

// A value about to be written back into a loop: tiny ones become 0 so that a
// dying loop never drags through denormals.
inline float semDenormal(float w) noexcept {
    return std::fabs(w) < 1e-15f ? 0.0f : w;
}

}  // namespace zunda::engine::djm
