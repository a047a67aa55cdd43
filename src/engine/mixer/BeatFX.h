#pragma once
// The beat-synchronised effect: echo, delay, reverb or flanger, its time a
// number of beats at a tempo, one depth for both the wet level and the echo
// feedback. It returns only the wet signal; whoever feeds it keeps the dry one.
//
// One fixed flow holds every effect; the type chooses which path is live:
//
//   echo     input → delay → tone → output, tone → fb → delay (repeats through the 6 kHz low-pass)
//   delay    input → delay → tone → output (one repeat)
//   reverb   input → conv → output
//   flanger  input → flangeDelay → output, flangeDelay → flangeFb → flangeDelay,
//            lfo → lfoGain → flangeDelay's time (±2.5 ms around 4 ms)
//   other    no wet signal
//
// The feedback loops run sample by sample inside the effect, so a loop's delay
// is never rounded up to a quantum. Changing the type cuts whatever tail was
// still sounding. A path that is not live, or is live with silent input and a
// finished tail, costs only its parameters' clocks.
//
// Thread rules: construction and the set*() controls on the UI thread (changes
// are 20 ms approaches on the audio clock; the type switches at the next
// quantum); makeReverb() on any thread but the audio thread; process() and the
// block readers on the audio thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/AudioBuffer.h"
#include "engine/AudioContext.h"
#include "engine/Biquad.h"
#include "engine/BlocoDeAudio.h"
#include "engine/Comando.h"
#include "engine/Convolver.h"
#include "engine/DelayLine.h"
#include "engine/Gain.h"
#include "engine/Oscillator.h"

namespace zunda::engine {

class BeatFX {
public:
    explicit BeatFX(AudioContext& ctx);
    BeatFX(const BeatFX&) = delete;
    BeatFX& operator=(const BeatFX&) = delete;

    AudioContext& ctx;
    Gain input;
    Gain output;            // the wet level: depth when on, else 0
    DelayLine delay;        // up to 4 s
    Gain fb;                // echo feedback
    Biquad tone;            // lowpass 6 kHz in the echo
    Convolver conv;         // the reverb
    DelayLine flangeDelay;  // up to 0.05 s, 4 ms at rest
    Oscillator lfo;         // one flanger sweep per effect length
    Gain lfoGain;
    Gain flangeFb;

    std::string type = "echo";
    double beats = 1;
    double depth = 0.5;
    bool on = false;
    double bpm = 128;

    // UI thread.
    void setType(const std::string& t);
    // Ignored unless b > 0.
    void setBpm(double b);
    void setBeats(double b);
    // d in 0..1 (values outside count as the nearest end).
    void setDepth(double d);
    void setOn(bool enabled);

    // A stereo reverb response of `seconds`: independent uniform noise per
    // channel under a (1 − i / len)^2.6 decay, at the context's rate.
    static std::shared_ptr<AudioBuffer> makeReverb(const AudioContext& ctx, double seconds);

    // Audio thread: `out` gets the wet signal only (stereo).
    void process(const BlocoDeAudio& in, BlocoDeAudio& out) noexcept;
    // Audio thread: this quantum's input (after `input`) and wet signal before `output`.
    const BlocoDeAudio& inputBlock() const noexcept { return x_; }
    const BlocoDeAudio& wetBlock() const noexcept { return wet_; }

private:
    enum class Path : std::uint8_t { None, Echo, Delay, Reverb, Flanger };
    static Path pathOf(std::string_view t) noexcept;
    static void aplicarReconstrucao(const Comando& c) noexcept;
    void rebuild();
    void applyTime();
    void renderEcho(bool feedback) noexcept;
    void renderFlanger() noexcept;
    void keepClocks(Path live) noexcept;
    void toneClocks() noexcept;
    void flangerClocks() noexcept;

    Path path_ = Path::None;  // audio thread's live path
    bool toneIdle_ = true;
    BlocoDeAudio x_, wet_, lfoRaw_, lfoMod_;
};

}  // namespace zunda::engine
