#pragma once
// The pitch engine of the BEAT FX insert (PITCH and VINYL BRAKE): a two-tap
// delay-line pitch shifter with a window of J = 0.06 s.
//
//   sawtooth → sign ─┬→ curvaDobra (the sawtooth half a cycle on) ─┬→ × J/2 → delay B's time
//                    ├→ × J/2 → delay A's time                     └→ curvaJanela → tap B's gain
//                    └→ curvaJanela → tap A's gain
//   in → delay A (J/2 ± J/2) → tap A ─┬→ volume → wet → out
//   in → delay B (J/2 ± J/2) → tap B ─┘
//   in → dry → out
//
// Each tap's delay sweeps J per sawtooth cycle, so at |1 − r| / J Hz it changes
// by |1 − r| seconds per second and the pitch becomes r (the sign says up or
// down). The taps are half a cycle apart and each window is 0 where its
// sawtooth wraps, so the two windows sum to 1 and the jumps are never heard.
// The brake sweeps the sawtooth from 0 to 0.97 / J Hz over the step (the pitch
// falls from 1 to 0.03) while the volume ramps to 0, both as ramps on the
// audio clock.
//
// Thread rules: construction and the configuration calls on the UI thread;
// process() on the audio thread only; the curves on any thread.

#include <vector>

#include "engine/AudioContext.h"
#include "engine/BlocoDeAudio.h"
#include "engine/DelayLine.h"
#include "engine/Gain.h"
#include "engine/Oscillator.h"
#include "engine/WaveShaper.h"

namespace zunda::engine::djm {

// The window of the pitch shifter, seconds.
inline constexpr double kJanelaPitch = 0.06;

// 2049 points over −1..1: the input + 1 below 0, the input − 1 from 0.
std::vector<float> curvaDobra();
// 2049 points over −1..1: cos²(π × input / 2), 1 in the middle and 0 at both ends.
std::vector<float> curvaJanela();

class MotorPitch {
public:
    explicit MotorPitch(AudioContext& ctx);

    Oscillator serra;  // sawtooth, 0 Hz at rest
    Gain sinal;        // +1 lowers the pitch, −1 raises it
    WaveShaper dobra, janelaA, janelaB;
    Gain meiaJanelaA, meiaJanelaB;  // J / 2: the sawtooths into the delay times
    DelayLine atrasoA, atrasoB;     // up to 1 s, at J / 2 at rest
    Gain tapA, tapB;                // 0, plus their windows
    Gain volume;                    // the brake's fade
    Gain molhado, seco;             // 1 and 0

    // UI thread. The pitch ratio r (2 is an octave up, 0.5 an octave down).
    void razao(double r);
    // Wet and dry at once, brake over T seconds.
    void frear(double T);
    // The volume back (10 ms).
    void soltar();
    // Wet 1, dry 0 (approached), or the sound untouched.
    void misturar(bool molhar);

    // Audio thread.
    void process(const BlocoDeAudio& in, BlocoDeAudio& out) noexcept;

private:
    BlocoDeAudio s_, sinalizada_, movida_, modA_, modB_, janA_, janB_, a_, b_, c_;
    bool quieto_ = true;
};

}  // namespace zunda::engine::djm
