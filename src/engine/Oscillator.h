#pragma once
// Oscillator: sine, square or sawtooth, mono, with an a-rate frequency (Hz)
// and detune (cents). The waveforms are the naive ones (no band limiting):
// here oscillators drive parameters (an LFO on a delay time or a detune, a
// square wave on a gain, a sawtooth sweeping a pitch shifter's taps), where
// exact shapes matter and aliasing does not.
//
// Shapes over one cycle from phase 0: sine sin(φ); square +1 for the first
// half, −1 for the second; sawtooth rising from 0 to +1 over the first half,
// jumping to −1, rising back to 0 (the Fourier sawtooth of the original).
// Silent until started and after stopped.
//
// Thread rules: construction, setType(), start() and stop() on the UI thread;
// process() on the audio thread only.

#include <cstdint>

#include "engine/AudioContext.h"
#include "engine/BlocoDeAudio.h"
#include "engine/InicioEFim.h"
#include "engine/Param.h"

namespace zunda::engine {

class Oscillator {
public:
    enum class Type { Sine, Square, Sawtooth };

    explicit Oscillator(AudioContext& ctx, Type type = Type::Sine, float frequency = 440.0f) noexcept;

    Param frequency;  // Hz
    Param detune;     // cents

    void setType(Type type) noexcept;
    // Starts at `when` (seconds on the audio clock; the past means now) with phase 0.
    void start(double when = 0) noexcept;
    void stop(double when = 0) noexcept;

    void process(BlocoDeAudio& out) noexcept;

private:
    static void aplicarComando(const Comando& c) noexcept;
    void post(std::int64_t kind, double time, double value) noexcept;

    AudioContext& ctx_;
    Type type_;
    InicioEFim schedule_;
    double phase_ = 0;  // cycles, 0..1
};

}  // namespace zunda::engine
