#include "engine/BufferPlayer.h"

#include <algorithm>
#include <cmath>

namespace zunda::engine {

namespace {
enum Kind : std::int64_t { kLoop, kStart, kStop };
std::int64_t frameOf(double time, double fs) { return static_cast<std::int64_t>(std::ceil(time * fs - 1e-6)); }
}  // namespace

BufferPlayer::BufferPlayer(AudioContext& ctx) noexcept
    : playbackRate(ctx, 1.0f, -FLT_MAX, FLT_MAX, Param::Rate::Control), ctx_(ctx) {}

void BufferPlayer::setBuffer(std::shared_ptr<const AudioBuffer> buffer) {
    buffer_.set(std::make_unique<std::shared_ptr<const AudioBuffer>>(std::move(buffer)));
}

void BufferPlayer::post(std::int64_t kind, double time, double value) noexcept {
    Command c;
    c.apply = &BufferPlayer::applyCommand;
    c.target = this;
    c.i = kind;
    c.time = time;
    c.a = value;
    ctx_.post(c);
}

void BufferPlayer::setLoop(bool loop) noexcept { post(kLoop, 0, loop ? 1 : 0); }
void BufferPlayer::start(double when, double offset) noexcept { post(kStart, when, offset); }
void BufferPlayer::stop(double when) noexcept { post(kStop, when, 0); }

void BufferPlayer::applyCommand(const Command& c) noexcept {
    auto* p = static_cast<BufferPlayer*>(c.target);
    const double fs = p->ctx_.sampleRate();
    switch (c.i) {
        case kLoop: p->loop_ = c.a != 0; break;
        case kStart:
            p->startFrame_ = std::max(frameOf(c.time, fs), p->ctx_.quantumFrame());
            p->stopFrame_ = INT64_MAX;
            p->startOffset_ = std::max(0.0, c.a);
            p->running_ = false;
            break;
        case kStop:
            if (p->startFrame_ >= 0) p->stopFrame_ = std::max(frameOf(c.time, fs), p->ctx_.quantumFrame());
            break;
        default: break;
    }
}

void BufferPlayer::process(AudioBlock& out) noexcept {
    playbackRate.render();
    const std::shared_ptr<const AudioBuffer>* holder = buffer_.acquire();
    const AudioBuffer* buffer = holder ? holder->get() : nullptr;
    const std::int64_t n0 = ctx_.quantumFrame();
    if (!buffer || buffer->length() == 0 || startFrame_ < 0 || startFrame_ >= n0 + kQuantumFrames ||
        stopFrame_ <= n0) {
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
        bool playing = n >= startFrame_ && n < stopFrame_;
        if (playing && !running_) {
            running_ = true;
            position_ = startOffset_ * buffer->sampleRate;
            if (loop_) position_ = std::fmod(position_, length);
        }
        if (playing && loop_) {
            position_ = std::fmod(position_, length);
            if (position_ < 0) position_ += length;
        }
        if (playing && (position_ < 0 || position_ >= length)) playing = false;
        if (!playing) {
            for (int c = 0; c < channels; ++c) out.data[c][i] = 0.0f;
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
