#pragma once
// The two echo engines of the BEAT FX insert that the engine's beat effect
// lacks, each a loop closed sample by sample (never rounded to a quantum):
//
//   ping pong  in → delay A → left, delay A → delay B → right,
//              delay B → feedback → delay A; the pair → wet → out
//   spiral     in → delay → high-pass 250 Hz → feedback → delay; delay → wet → out
//
// Ping pong runs on the mono mix of its input: the two sides it makes are the
// two delays, so a stereo input would be merged into them anyway.
//
// Thread rules: construction and configurar() on the UI thread; process() on
// the audio thread only.

#include "engine/AudioContext.h"
#include "engine/Biquad.h"
#include "engine/BlocoDeAudio.h"
#include "engine/DelayLine.h"
#include "engine/Gain.h"

namespace zunda::engine::djm {

// The longest delay of the echo and roll engines, seconds.
inline constexpr double kAtrasoMaximo = 20;

class MotorPingPong {
public:
    explicit MotorPingPong(AudioContext& ctx);

    DelayLine atrasoA, atrasoB;
    Gain retorno;  // 0.5, then 0.3 + 0.5 × level
    Gain molhado;  // 0.5, then the level

    // UI thread: step length T (seconds) and level n (0..1).
    void configurar(double T, double n);
    // Audio thread: `out` is stereo.
    void process(const BlocoDeAudio& in, BlocoDeAudio& out) noexcept;

private:
    BlocoDeAudio par_;
};

class MotorSpiral {
public:
    explicit MotorSpiral(AudioContext& ctx);

    DelayLine atraso;
    Biquad passaAlta;  // 250 Hz in the loop: the repeats thin out
    Gain retorno;      // 0.8, then 0.72 + 0.22 × level
    Gain molhado;      // 0.5, then the level

    void configurar(double T, double n);
    void process(const BlocoDeAudio& in, BlocoDeAudio& out) noexcept;

private:
    BlocoDeAudio atrasado_;
    bool filtroQuieto_ = true;
};

}  // namespace zunda::engine::djm
