#pragma once
// Buffer player: plays a sample buffer from a start time, once or looping over
// the whole buffer, at `playbackRate` (k-rate) times its own sample rate, with
// linear interpolation between samples. Outputs the buffer's channels (first
// two); silent before start, after stop and after the end when not looping.
//
// Thread rules: construction, setBuffer(), setLoop(), start() and stop() on the
// UI thread; process() on the audio thread only.

#include <cstdint>
#include <memory>

#include "engine/AudioBuffer.h"
#include "engine/AudioContext.h"
#include "engine/BlocoDeAudio.h"
#include "engine/InicioEFim.h"
#include "engine/Param.h"
#include "engine/Repasse.h"

namespace zunda::engine {

class BufferPlayer {
public:
    explicit BufferPlayer(AudioContext& ctx) noexcept;

    Param playbackRate;

    void setBuffer(std::shared_ptr<const AudioBuffer> buffer);
    void setLoop(bool loop) noexcept;
    // Starts at `when` (the past means now), `offset` seconds into the buffer.
    void start(double when = 0, double offset = 0) noexcept;
    void stop(double when = 0) noexcept;

    void process(BlocoDeAudio& out) noexcept;

private:
    static void aplicarComando(const Comando& c) noexcept;
    void post(std::int64_t kind, double time, double value) noexcept;

    AudioContext& ctx_;
    Repasse<std::shared_ptr<const AudioBuffer>> buffer_;
    bool loop_ = false;
    InicioEFim schedule_;
    double startOffset_ = 0;  // seconds
    double position_ = 0;     // frames of the buffer
};

}  // namespace zunda::engine
