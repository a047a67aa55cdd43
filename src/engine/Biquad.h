#pragma once
// Biquad filter with the coefficient formulas of the graph it models (the
// Audio EQ Cookbook as the W3C gives it): lowpass and highpass with their Q in
// dB, bandpass, lowshelf, highshelf, peaking, notch and allpass; parameters
// frequency, Q, gain (dB) and detune (cents) evaluated per sample. Stereo input
// is filtered per channel.
//
// Effects that close a loop through the filter use prepare() once per quantum
// and then tick() per sample; everyone else uses process().
//
// Thread rules: construction, setType(), type() and getFrequencyResponse() on
// the UI thread; prepare(), tick() and process() on the audio thread only.

#include <atomic>

#include "engine/AudioContext.h"
#include "engine/BlocoDeAudio.h"
#include "engine/Param.h"

namespace zunda::engine {

class Biquad {
public:
    enum class Type { Lowpass, Highpass, Bandpass, Lowshelf, Highshelf, Peaking, Notch, Allpass };

    // Coefficients normalised by a0.
    struct Coefficients {
        double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    };

    explicit Biquad(AudioContext& ctx, Type type = Type::Lowpass) noexcept;

    Param frequency;  // Hz, default 350
    Param Q;          // default 1 (dB for lowpass and highpass)
    Param gain;       // dB, default 0 (shelves and peaking)
    Param detune;     // cents, default 0

    // UI thread: the type switches at the start of the next quantum.
    void setType(Type type) noexcept;
    Type type() const noexcept { return uiType_; }

    // UI thread: magnitude (linear) and phase (radians) at the given
    // frequencies, with the parameters' current values.
    void getFrequencyResponse(const float* frequencyHz, float* magnitude, float* phase, int count) const noexcept;

    // Any thread: the coefficients for one set of values.
    static Coefficients coefficients(Type type, double sampleRate, double frequency, double q, double gainDb,
                                     double detuneCents) noexcept;

    // Audio thread.
    void process(const BlocoDeAudio& in, BlocoDeAudio& out) noexcept;
    void prepare() noexcept;
    float tick(int channel, int i, float x) noexcept {
        const Coefficients& k = constantCoefficients_ ? coeffs_[0] : coeffs_[i];
        State& s = state_[channel];
        const double y = k.b0 * x + k.b1 * s.x1 + k.b2 * s.x2 - k.a1 * s.y1 - k.a2 * s.y2;
        s.x2 = s.x1;
        s.x1 = x;
        s.y2 = s.y1;
        s.y1 = y;
        return static_cast<float>(y);
    }
    // Audio thread: forgets the filter's memory.
    void reset() noexcept;
    // Audio thread: for a path switched off this quantum: keeps the
    // parameters' clocks, filters nothing and forgets the memory, so that the
    // path starts clean when it comes back.
    void idle() noexcept;

private:
    struct State {
        double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    };
    static void aplicarTipo(const Comando& c) noexcept;
    bool stateIsQuiet() const noexcept;

    AudioContext& ctx_;
    Type uiType_;
    Type type_;  // audio thread's copy
    State state_[kMaxChannels];
    Coefficients coeffs_[kQuantumFrames];
    bool constantCoefficients_ = true;
    bool quiet_ = true;  // silent input has rung out: the state is zero
};

}  // namespace zunda::engine
