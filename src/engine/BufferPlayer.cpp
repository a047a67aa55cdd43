#include "engine/BufferPlayer.h"

#include <algorithm>
#include <cmath>

namespace zunda::engine {

namespace {
enum Kind : std::int64_t { kLoop, kStart, kStop };
}  // namespace

BufferPlayer::BufferPlayer(AudioContext& ctx) noexcept
    : playbackRate(ctx, 1.0f, -FLT_MAX, FLT_MAX, Param::Rate::Control), ctx_(ctx) {}

void BufferPlayer::setBuffer(std::shared_ptr<const AudioBuffer> buffer) {
    buffer_.set(std::make_unique<std::shared_ptr<const AudioBuffer>>(std::move(buffer)));
}

void BufferPlayer::post(std::int64_t kind, double time, double value) noexcept {
    ctx_.post(command(&BufferPlayer::aplicarComando, this, kind, time, value));
}

void BufferPlayer::setLoop(bool loop) noexcept {
    post(kLoop, 0, loop ? 1 : 0);
}
void BufferPlayer::start(double when, double offset) noexcept {
    post(kStart, when, offset);
}
void BufferPlayer::stop(double when) noexcept {
    post(kStop, when, 0);
}

void BufferPlayer::aplicarComando(const Comando& c) noexcept {
    auto* p = static_cast<BufferPlayer*>(c.target);
    const std::int64_t now = p->ctx_.quantumFrame();
    switch (c.i) {
        case kLoop:
            p->loop_ = c.a != 0;
            break;
        case kStart:
            p->schedule_.start(p->ctx_.frameOf(c.time), now);
            p->startOffset_ = std::max(0.0, c.a);
            break;
        case kStop:
            p->schedule_.stop(p->ctx_.frameOf(c.time), now);
            break;
        default:
            break;
    }
}

void BufferPlayer::process(BlocoDeAudio& out) noexcept {
    playbackRate.render();
    const std::shared_ptr<const AudioBuffer>* holder = buffer_.acquire();
    const AudioBuffer* buffer = holder ? holder->get() : nullptr;
    const std::int64_t n0 = ctx_.quantumFrame();
    if (!buffer || buffer->length() == 0 || schedule_.silentFrom(n0)) {
        out.clear(buffer && buffer->numberOfChannels() == 1 ? 1 : 2);
        return;
    }
    const int channels = std::min(buffer->numberOfChannels(), kMaxChannels);
    const auto length = static_cast<double>(buffer->length());
    const double step = playbackRate.constantValue() * buffer->sampleRate / ctx_.sampleRate();
    out.channels = channels;
    bool sounded = false;
    for (int i = 0; i < kQuantumFrames; ++i) {
        const std::int64_t n = n0 + i;
        bool playing = schedule_.sounds(n);
        if (playing && !schedule_.begun) {
            schedule_.begun = true;
            position_ = startOffset_ * buffer->sampleRate;
            if (loop_) position_ = std::fmod(position_, length);
        }
        if (playing && loop_) {
            position_ = std::fmod(position_, length);
            if (position_ < 0) position_ += length;
        }
        if (playing && (position_ < 0 || position_ >= length)) playing = false;
        if (!playing) {
            for (int c = 0; c < channels; ++c)
                out.data[c][i] = 0.0f;
            continue;
        }
        const auto k = static_cast<std::size_t>(position_);
        const auto f = static_cast<float>(position_ - static_cast<double>(k));
        std::size_t k1 = k + 1;
        if (k1 >= buffer->length()) k1 = loop_ ? 0 : k;
        for (int c = 0; c < channels; ++c) {
            const std::vector<float>& s = buffer->channels[static_cast<std::size_t>(c)];
            out.data[c][i] = s[k] + (s[k1] - s[k]) * f;
        }
        sounded = true;
        position_ += step;
    }
    out.silent = !sounded;
    if (!sounded) out.clear(channels);
}

}  // namespace zunda::engine
