#pragma once
// The BEAT FX insert's engines that move a gain or a filter with a wave:
//
//   trans   in → gate amplifier → out; a square wave at 1 / T through the
//           shaper 0, 0, 1, 1 (−1..1 into 0 or 1) and a depth gain is added to
//           the amplifier's gain: 1 in the first half of each step, 1 − level
//           in the second
//   filter  in → low-pass 1800 Hz, Q 6 → wet → out, in → dry → out;
//           a 0.5 Hz sine → depth → the low-pass's detune (cents)
//   phaser  in → four all-passes (700, 960, 1220, 1480 Hz, Q 0.6) → wet → out,
//           in → dry → out; a 0.5 Hz sine → depth (1800 cents) → every detune
//
// A wave runs while its engine has something to shape; with silent input and
// nothing ringing only the parameters' clocks move. The trans wave restarts at
// each new square wave, so it is in step with the moment the effect started.
//
// Thread rules: construction and the configuration calls on the UI thread;
// process() on the audio thread only.

#include <array>

#include "engine/AudioContext.h"
#include "engine/Biquad.h"
#include "engine/BlocoDeAudio.h"
#include "engine/Gain.h"
#include "engine/Oscillator.h"
#include "engine/WaveShaper.h"

namespace zunda::engine::djm {

class MotorTrans {
public:
    explicit MotorTrans(AudioContext& ctx);

    Oscillator quadrada;  // started by novaOnda()
    WaveShaper degrau;    // 0, 0, 1, 1
    Gain profundidade;    // the level while on, else 0
    Gain amplificador;    // its own gain: 1 − level while on, else 1

    // UI thread: a square wave of period T from the next quantum.
    void novaOnda(double T);
    // The period of the current square wave (0 before the first).
    double periodo() const { return periodo_; }
    // UI thread: the gains for on or off at level n.
    void definir(bool on, double n);

    // Audio thread. `ativo`: the engine's input is open.
    void process(const BlocoDeAudio& in, BlocoDeAudio& out, bool ativo) noexcept;

private:
    double periodo_ = 0;
    BlocoDeAudio onda_, forma_, mod_;
};

// A sine LFO through a depth gain, whose block is added to filters' detune (cents).
struct OndaDeDetune {
    OndaDeDetune(AudioContext& ctx, float profundidadeInicial);

    Oscillator lfo;  // 0.5 Hz, started at once
    Gain profundidade;
    BlocoDeAudio mod;  // what the detunes are connected to

    // Audio thread: this quantum's wave into `mod`, or only the clocks (and `mod` silent).
    void mover() noexcept;
    void parar() noexcept;

private:
    BlocoDeAudio onda_;
};

class MotorFiltro {
public:
    explicit MotorFiltro(AudioContext& ctx);

    Biquad passaBaixa;
    Gain molhado, seco;
    OndaDeDetune onda;  // depth 1200 to 4000 cents

    void configurar(double T, double n);
    void process(const BlocoDeAudio& in, BlocoDeAudio& out) noexcept;

private:
    BlocoDeAudio a_, b_;
    bool quieto_ = true;  // the last output was silence
};

class MotorPhaser {
public:
    explicit MotorPhaser(AudioContext& ctx);

    std::array<Biquad, 4> passaTudo;
    Gain molhado, seco;
    OndaDeDetune onda;  // depth 1800 cents

    void configurar(double T, double n);
    void process(const BlocoDeAudio& in, BlocoDeAudio& out) noexcept;

private:
    BlocoDeAudio a_, b_;
    bool quieto_ = true;
};

}  // namespace zunda::engine::djm
