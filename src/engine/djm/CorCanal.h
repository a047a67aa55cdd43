#pragma once
// One channel's SOUND COLOR FX unit, between the channel's EQ and its colour
// filters. Five effects share one fixed flow; the effect chosen for the mixer
// and the channel's COLOR knob decide which paths are open:
//
//   input ─┬→ seco ───────────────────────────────────────────────→ output
//          ├→ envioEspaco → convolver (room) → filtroEspaco → retornoEspaco → output
//          ├→ envioEco → eco ─→ filtroEco ─┬─────────────────────→ output
//          │              ↑                 └→ realimentacao ─┐
//          │              └──────────────────────────────────┘
//          ├→ passaBanda → ganhoSweep ────────────────────────────→ output
//          └→ preCrush → crush (fixed steps) → posCrush → filtroCrush → ganhoCrush → output
//   noise loop (always running) → filtroRuido → ganhoRuido ──────→ output (added, not passed through)
//
// FILTER is not here: it is the engine channel's own colour filter pair.
//
// The echo's loop runs sample by sample. A path whose gain or send is 0 and
// whose tail has ended costs only its parameters' clocks; the dry path at
// unity hands the input on without copying it.
//
// Thread rules: construction and aplicar() on the UI thread (changes are
// 12 ms approaches on the audio clock, filter types switch at the next
// quantum); the buffer makers on any thread but the audio thread; process()
// on the audio thread only.

#include <memory>
#include <string_view>
#include <vector>

#include "engine/AudioBuffer.h"
#include "engine/AudioContext.h"
#include "engine/Biquad.h"
#include "engine/BlocoDeAudio.h"
#include "engine/BufferPlayer.h"
#include "engine/Convolver.h"
#include "engine/DelayLine.h"
#include "engine/Gain.h"
#include "engine/WaveShaper.h"

namespace zunda::engine::djm {

class CorCanal {
public:
    // `sala` is the room response, `ruido` the white noise, both shared by
    // the four channels' units.
    CorCanal(AudioContext& ctx, std::shared_ptr<const AudioBuffer> sala, std::shared_ptr<const AudioBuffer> ruido);
    CorCanal(const CorCanal&) = delete;
    CorCanal& operator=(const CorCanal&) = delete;

    Gain seco;
    // SPACE
    Gain envioEspaco;
    Convolver espaco;
    Biquad filtroEspaco;
    Gain retornoEspaco;
    // DUB ECHO
    Gain envioEco;
    DelayLine eco;  // up to 4 s
    Biquad filtroEco;
    Gain realimentacao;
    // SWEEP
    Biquad passaBanda;
    Gain ganhoSweep;
    // NOISE
    BufferPlayer ruido;
    Biquad filtroRuido;
    Gain ganhoRuido;
    // CRUSH
    Gain preCrush;
    WaveShaper crush;
    Gain posCrush;
    Biquad filtroCrush;
    Gain ganhoCrush;

    // UI thread: the effect (`space`, `dubecho`, `sweep`, `noise`, `crush`;
    // `filter`, empty or anything else leaves every path here closed), the
    // channel's COLOR v, PARAMETER p (both 0..1) and the BEAT FX BPM (the echo's
    // time; 0 or less counts as 128).
    void aplicar(std::string_view tipo, double v, double p, double bpm);

    // Audio thread: one quantum; the result is the input itself or a block of
    // this unit's, valid until the next call.
    const BlocoDeAudio& process(const BlocoDeAudio& in) noexcept;

    // A stereo room response of `seg` seconds: per side, noise through a
    // one-pole low-pass that darkens with time, under exp(−5.5 t) ramped in
    // over 12 ms.
    static std::shared_ptr<const AudioBuffer> salaDeEco(const AudioContext& ctx, double seg);
    // Mono uniform white noise in −1..1, `seg` seconds.
    static std::shared_ptr<const AudioBuffer> ruidoBranco(const AudioContext& ctx, double seg);
    // 4096 points over −1..1, each its input rounded to a multiple of 2 / niveis.
    static std::vector<float> curvaCrush(int niveis);

private:
    void somar(const BlocoDeAudio& w) noexcept;
    void renderEspaco(const BlocoDeAudio& in) noexcept;
    void renderEco(const BlocoDeAudio& in) noexcept;
    void renderSweep(const BlocoDeAudio& in) noexcept;
    void renderRuido() noexcept;
    void renderCrush(const BlocoDeAudio& in) noexcept;

    bool espacoSoa_ = false;  // the convolver still had a tail last quantum
    bool molhado_ = false;    // some path added sound this quantum
    BlocoDeAudio a_, b_, x_, out_;
};

}  // namespace zunda::engine::djm
