#pragma once
// The deck transport processor: the real-time heart of one virtual CDJ.
//
// It holds one decoded track and, once per render quantum, writes the deck's
// stereo output: a floating-point playhead read with cubic interpolation, a
// platter that slews toward its target speed (START / BRAKE times), jog for
// scratching and bending, loops, the slip-mode ghost, a 192-frame crossfade
// after every jump, and keylock: WSOLA (fast) or a phase vocoder (high
// quality, the default). Everything above it (cue logic, hot
// cues, sync) lives in the Deck, which talks to it only through two queues:
// commands down, applied at the start of a quantum in order of arrival, and
// position reports up, one after every 8th quantum, stamped with the audio
// clock time at the end of that quantum.
//
// A track may arrive in parts while its file decodes (Load, then Estender with
// more of the same samples): the playhead plays on across an Estender, and waits
// in silence where the decoder has not arrived yet.
//
// A replaced track goes back up the report queue, so nothing is ever freed on
// the audio thread. A paused deck holds its playhead still; its output fades to
// silence over the declick length instead of holding a constant (DC) sample
// value, and fades back in when the platter moves again.

#include <array>
#include <cstdint>
#include <optional>

#include "engine/Constantes.h"
#include "engine/deck/AudioDaFaixa.h"
#include "engine/deck/KeylockDoDeck.h"
#include "engine/deck/MensagensDoDeck.h"
#include "engine/deck/VocoderDoDeck.h"
#include "platform/FilaUmParaUm.h"

namespace zunda::engine {

// Given at construction, because an offline render starts before any command
// posted after construction would be applied.
struct OpcoesDoProcessador {
    PonteiroDoAudio chans;  // loaded as by a load command
    bool keylock = false;
    KeylockQualidade keylockQualidade = KeylockQualidade::Alta;
    std::optional<double> rate;  // initial target speed
    bool play = false;           // start at once, only if chans brought a track
};

class ProcessadorDoDeck {
public:
    static constexpr int DECLICK = 192;
    static constexpr int kReportPeriod = 8;  // quanta between position reports

    // The state of the transport, touched only on the audio thread.
    struct State {
        double sr = 44100;
        double pos = 0;
        bool playing = false;
        double rate = 1;  // target speed from the pitch fader
        double cur = 0;   // platter speed used for the last block
        bool vinyl = true;
        bool jogTouch = false;
        double jogRate = 0;
        double startT = 0;  // seconds to reach speed; 0 = instant
        double brakeT = 0;  // seconds to stop; 0 = instant
        bool loopActive = false;
        double loopStart = 0, loopEnd = 0;
        bool slip = false;
        bool slipping = false;
        double slipPos = 0;
        bool keylock = false;
        KeylockQualidade keylockQualidade = KeylockQualidade::Alta;
        bool ended = false;
        std::int64_t seq = 0;  // 0 = no numbered command yet
        std::int64_t tick = 0;
        bool keylockUsed = false;  // the last block went through the keylock path
    };

    // Any thread, before the processor is handed to the audio thread.
    explicit ProcessadorDoDeck(double sampleRate, OpcoesDoProcessador options = {});
    ProcessadorDoDeck(const ProcessadorDoDeck&) = delete;
    ProcessadorDoDeck& operator=(const ProcessadorDoDeck&) = delete;

    // UI thread only (the single producer). False when the queue is full and the
    // command was dropped.
    bool post(ComandoDoDeck command);
    // UI thread only (the single consumer): the next report, position or released track.
    std::optional<RelatoDoDeck> takeReport();

    // Audio thread only. Applies pending commands, then renders n frames (at most
    // kQuantumFrames) into left and right. blockStart is the audio clock (seconds) at
    // the block's first frame. False when the block is certainly all zeros (no
    // track, or a platter at rest), so downstream work can be skipped.
    bool process(float* left, float* right, int n, double blockStart) noexcept;

    // Audio thread only, or a test rendering by hand between process calls.
    const State& state() const noexcept { return s_; }

private:
    void applyPending() noexcept;
    void apply(ComandoDoDeck& c) noexcept;
    void load(PonteiroDoAudio& track) noexcept;
    void estender(PonteiroDoAudio& track) noexcept;
    void jumpTo(double p, PedidoDePlay play) noexcept;
    void resetKeylock() noexcept;
    void beginSlip() noexcept;
    void endSlip() noexcept;
    void slew(int n) noexcept;
    void renderPlain(float* left, float* right, int n, double r, const deck::PassoDaLeitura& step) noexcept;
    void declick(float* left, float* right, int n, double r) noexcept;
    bool restFade(float* left, float* right, int n, double r) noexcept;
    void report(double t) noexcept;
    void flushReleased() noexcept;

    State s_;
    PonteiroDoAudio track_;
    std::int64_t frames_ = 0;
    // A partial track (still decoding) holds a playhead that reaches or jumps
    // past its end at `espera_`, silent, until an Estender brings those frames.
    bool parcial_ = false;
    std::optional<double> espera_;
    KeylockDoDeck keylock_;
    VocoderDoDeck vocoder_;

    bool rampOn_ = false;
    double rampOld_ = 0;
    int rampN_ = 0;
    int restN_ = 0;  // fade in frames: 0 at a standstill, DECLICK while the platter moves

    platform::FilaUmParaUm<ComandoDoDeck> commands_;
    platform::FilaUmParaUm<RelatoDoDeck> reports_;
    // A load that could not hand back its old track waits here (commands keep
    // their order behind it); replaced tracks wait in the graveyard until the
    // report queue takes them.
    std::optional<ComandoDoDeck> deferred_;
    std::array<PonteiroDoAudio, 8> graveyard_{};
};

}  // namespace zunda::engine
