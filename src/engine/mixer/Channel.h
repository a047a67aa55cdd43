#pragma once
// One mixer channel, as on the DJM: TRIM, a three-band EQ with kill, the COLOR
// filter pair, then the channel fader and the crossfader stage. The meter and
// the pre-fader cue take the signal after the COLOR filters:
//
//   source → input (TRIM) → low → mid → high → cLow → cHigh ─┬→ fader → xf → output
//                                                            ├→ analyser (meter)
//                                                            └→ cueSend (pre-fader cue)
//
// Every stage is a public unit so that a larger path (the DJM panel's) can run
// them in its own order or put something between them; the render*() stages
// run the default flow and keep each stage's block for whoever reads it.
//
// Thread rules: construction and the set*() controls on the UI thread (they
// schedule approaches on the audio clock); level() on the UI thread; render*()
// and the block readers on the audio thread only.

#include <string>

#include "engine/AnalyserNode.h"
#include "engine/AudioContext.h"
#include "engine/Biquad.h"
#include "engine/BlocoDeAudio.h"
#include "engine/FonteDeSom.h"
#include "engine/Gain.h"

namespace zunda::engine {

// What feeds a channel: anything with an `out` that renders one quantum (a
// Deck, or any record with such an `out`). Empty: silence.
struct FonteDoCanal {
    using Pull = const BlocoDeAudio& (*)(void* object, const Quantum& q) noexcept;
    Pull pull = nullptr;
    void* object = nullptr;

    template <typename Source>
    static FonteDoCanal of(Source& source) noexcept {
        return {[](void* o, const Quantum& q) noexcept -> const BlocoDeAudio& {
                    return static_cast<Source*>(o)->out.render(q);
                },
                &source};
    }
    // Audio thread.
    const BlocoDeAudio& render(const Quantum& q) const noexcept;
};

class Channel {
public:
    Channel(AudioContext& ctx, FonteDoCanal deck, int idx);
    Channel(const Channel&) = delete;
    Channel& operator=(const Channel&) = delete;

    Gain input;    // TRIM
    Biquad low;    // lowshelf 200 Hz
    Biquad mid;    // peaking 1 kHz, Q 0.8
    Biquad high;   // highshelf 4 kHz
    Biquad cLow;   // COLOR, left half: lowpass
    Biquad cHigh;  // COLOR, right half: highpass
    Gain fader;    // channel fader
    Gain xf;       // this channel's crossfader gain
    Gain output;
    Gain cueSend;           // pre-fader cue
    AnalyserNode analyser;  // channel meter, before the fader
    Gain fxSend;            // send into the beat effect, after fader and crossfader (the mixer's "ch" + (idx + 1))

    std::string xfAssign;  // "a", "b" or "thru"
    bool cue = false;
    FonteDoCanal deck;
    const int idx;

    // UI thread.
    void setTrim(double v);
    void setFader(double v);
    // band "low", "mid" or "high"; another name is ignored.
    void setEQ(const std::string& band, double v);
    void setColor(double v);
    void setCue(bool on);
    // Peak of the meter's latest 512 samples, 0..1.
    double level() const noexcept;

    // Audio thread: the whole strip from the source.
    void render(const Quantum& q) noexcept;
    // Audio thread, stage by stage: TRIM and EQ; COLOR, meter and cue; fader and crossfader.
    const BlocoDeAudio& renderEq(const BlocoDeAudio& in) noexcept;
    const BlocoDeAudio& renderColor(const BlocoDeAudio& in) noexcept;
    const BlocoDeAudio& renderFader() noexcept;

    // Audio thread: the blocks of the last quantum.
    const BlocoDeAudio& eqBlock() const noexcept { return eq_; }
    const BlocoDeAudio& colorBlock() const noexcept { return color_; }
    const BlocoDeAudio& cueBlock() const noexcept { return cue_; }
    const BlocoDeAudio& outputBlock() const noexcept { return out_; }

private:
    AudioContext& ctx_;
    BlocoDeAudio a_, b_;  // scratch between stages
    BlocoDeAudio eq_, color_, cue_, out_;
};

}  // namespace zunda::engine
