#pragma once
// A feedback loop through a delay line, closed sample by sample inside an
// effect (an echo, a flanger), so that its period is never rounded up to a
// quantum.
//
// Thread rules: audio thread only.

#include <algorithm>
#include <cmath>

#include "engine/BlocoDeAudio.h"
#include "engine/DelayLine.h"
#include "engine/Param.h"

namespace zunda::engine {

// A loop's repeats below this (about −160 dB) count as silence, so the tail ends.
inline constexpr float kLacoPisoDaCauda = 1e-8f;
inline constexpr float kLacoPisoDenormal = 1e-15f;

// One quantum of a loop: the delayed signal, shaped by `forma` (c, i, sample),
// goes out as the wet signal, and the input plus `retorno` times it goes back
// into the line (no `retorno`: the input alone, one repeat). `x` and `wet` are
// stereo; the line's begin() (and the retorno's render()) come first.
template <typename Forma>
void fecharLaco(DelayLine& linha, const BlocoDeAudio& x, BlocoDeAudio& wet, const Param* retorno,
                Forma forma) noexcept {
    float written = 0;
    for (int c = 0; c < 2; ++c) {
        for (int i = 0; i < kQuantumFrames; ++i) {
            const float y = forma(c, i, linha.read(c, i));
            wet.data[c][i] = y;
            float w = retorno ? x.data[c][i] + (*retorno)[i] * y : x.data[c][i];
            if (std::fabs(w) < kLacoPisoDenormal) w = 0;
            written = std::max(written, std::fabs(w));
            linha.write(c, i, w);
        }
    }
    linha.end();
    linha.noteInput(written < kLacoPisoDaCauda);
    wet.channels = 2;
    wet.silent = false;
}

}  // namespace zunda::engine
