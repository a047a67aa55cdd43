#pragma once
// The roll engine of the BEAT FX insert (ROLL, SLIP ROLL, HELIX): a loop
// closed sample by sample.
//
//   in → record → delay (up to 20 s) → feedback → back into the delay
//   delay → loop → out;  in → through → out
//
// A capture is a set of parameter events on the audio clock, so its timing
// does not depend on when the UI thread runs: 5 ms from now (t0) the delay
// takes the step's length T and recording opens; at t1 = t0 + T recording
// closes, the feedback closes the loop (0.999, or 0.93 for HELIX, whose
// repeats fade) and the loop comes in over the reduced live sound.
//
// Thread rules: construction and the configuration calls on the UI thread;
// process() on the audio thread only.

#include "engine/AudioContext.h"
#include "engine/BlocoDeAudio.h"
#include "engine/DelayLine.h"
#include "engine/Gain.h"

namespace zunda::engine::djm {

class MotorRoll {
public:
    explicit MotorRoll(AudioContext& ctx);

    DelayLine atraso;
    Param gravar, retorno, laco, direto;  // record [0], feedback [0], loop [0], through [1]

    // UI thread: records the next T seconds and repeats them at level n.
    void capturar(double T, double n, bool helix);
    // While rolling: only the mix changes.
    void misturar(double n, bool helix);
    // Back to the live sound; the capture's length is forgotten.
    void parar();
    // The last capture's length (0 when none or stopped).
    double periodo() const { return periodo_; }

    // Audio thread.
    void process(const BlocoDeAudio& in, BlocoDeAudio& out) noexcept;

private:
    double periodo_ = 0;
};

}  // namespace zunda::engine::djm
