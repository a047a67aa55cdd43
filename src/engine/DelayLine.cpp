#include "engine/DelayLine.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace zunda::engine {

DelayLine::DelayLine(AudioContext& ctx, double maxDelaySeconds)
    : delayTime(ctx, 0.0f, 0.0f, static_cast<float>(maxDelaySeconds)), ctx_(ctx), maxSeconds_(maxDelaySeconds) {
    maxFrames_ = static_cast<std::int64_t>(std::ceil(maxDelaySeconds * ctx.sampleRate()));
    std::uint32_t size = 1;
    while (size < static_cast<std::uint64_t>(maxFrames_) + kQuantumFrames + 4)
        size <<= 1;
    mask_ = size - 1;
    storage_ = std::make_unique<float[]>(static_cast<std::size_t>(size) * kMaxChannels);
    for (int c = 0; c < kMaxChannels; ++c)
        buffer_[c] = storage_.get() + static_cast<std::size_t>(size) * c;
    silentRun_ = maxFrames_ + 2;  // empty: nothing to ring out
}

void DelayLine::clear() noexcept {
    std::memset(storage_.get(), 0, sizeof(float) * (static_cast<std::size_t>(mask_) + 1) * kMaxChannels);
    silentRun_ = maxFrames_ + 2;
}

float DelayLine::readAt(int channel, std::int64_t writeIndex, double delayFrames) const noexcept {
    const double pos = static_cast<double>(writeIndex) - delayFrames;
    const double base = std::floor(pos);
    const float frac = static_cast<float>(pos - base);
    const auto i0 = static_cast<std::uint32_t>(static_cast<std::int64_t>(base)) & mask_;
    const float* b = buffer_[channel];
    const float a = b[i0];
    const float c = b[(i0 + 1) & mask_];
    return a + (c - a) * frac;
}

void DelayLine::begin() noexcept {
    delayTime.render();
}

float DelayLine::read(int channel, int i) const noexcept {
    const double fs = ctx_.sampleRate();
    const double d = std::clamp(static_cast<double>(delayTime[i]) * fs, 1.0, static_cast<double>(maxFrames_));
    return readAt(channel, static_cast<std::int64_t>(write_) + i, d);
}

void DelayLine::end() noexcept {
    write_ = (write_ + kQuantumFrames) & mask_;
}

void DelayLine::process(const BlocoDeAudio& in, BlocoDeAudio& out) noexcept {
    delayTime.render();
    noteInput(in.silent);
    if (in.silent && drained()) {
        out.clear(in.channels);
        return;
    }
    const double fs = ctx_.sampleRate();
    const int channels = in.channels;
    const double maxF = static_cast<double>(maxFrames_);
    for (int c = 0; c < channels; ++c) {
        const float* x = in.data[c];
        float* b = buffer_[c];
        for (int i = 0; i < kQuantumFrames; ++i)
            b[(write_ + i) & mask_] = x[i];
    }
    if (delayTime.isConstant()) {
        const double d = std::clamp(static_cast<double>(delayTime.constantValue()) * fs, 0.0, maxF);
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < kQuantumFrames; ++i)
                out.data[c][i] = readAt(c, static_cast<std::int64_t>(write_) + i, d);
    } else {
        const float* t = delayTime.values();
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < kQuantumFrames; ++i)
                out.data[c][i] = readAt(c, static_cast<std::int64_t>(write_) + i,
                                        std::clamp(static_cast<double>(t[i]) * fs, 0.0, maxF));
    }
    out.channels = channels;
    out.silent = false;
    end();
}

}  // namespace zunda::engine
