#pragma once
// How the mixer's units change their parameters: an approach from now, a
// value at once, a filter tuned at once, and whether a gain sits shut.
//
// Thread rules: alvo(), ja() and afinar() on the UI thread (they schedule on
// the audio clock); fechado() on the audio thread, after the quantum's render.

#include "engine/Biquad.h"
#include "engine/Param.h"

namespace zunda::engine::djm {

// An approach to `v` from now, with time constant `tc` (seconds).
inline void alvo(Param& p, double v, double tc) {
    p.setTargetAtTime(static_cast<float>(v), p.context().currentTime(), tc);
}

// `v` at once (at the next quantum), dropping whatever was scheduled.
inline void ja(Param& p, double v) {
    const double agora = p.context().currentTime();
    p.cancelScheduledValues(agora);
    p.setValueAtTime(static_cast<float>(v), agora);
}

// A filter's frequency and Q set at once: its resting tuning.
inline void afinar(Biquad& f, double hz, double q) {
    const double agora = f.frequency.context().currentTime();
    f.frequency.setValueAtTime(static_cast<float>(hz), agora);
    f.Q.setValueAtTime(static_cast<float>(q), agora);
}

// A gain held at 0 for the whole quantum: what follows it can skip its work.
inline bool fechado(const Param& g) noexcept {
    return g.isConstant() && g.constantValue() == 0.0f;
}

}  // namespace zunda::engine::djm
