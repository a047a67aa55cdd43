#include "engine/AnalyserNode.h"

#include <algorithm>
#include <cmath>

namespace zunda::engine {

AnalyserNode::AnalyserNode(AudioContext& ctx, int fftSize) : fftSize_(std::clamp(fftSize, 32, 32768)) {
    (void)ctx;
    std::uint32_t size = 256;
    while (size < 2u * static_cast<std::uint32_t>(fftSize_))
        size <<= 1;
    mask_ = size - 1;
    ring_ = std::make_unique<std::atomic<float>[]>(size);
    for (std::uint32_t i = 0; i < size; ++i)
        ring_[i].store(0.0f, std::memory_order_relaxed);
    silentRun_ = size;
}

void AnalyserNode::process(const BlocoDeAudio& in) noexcept {
    if (in.silent) {
        // The ring already holds nothing but silence: the window stays as it is.
        if (silentRun_ > mask_) return;
        silentRun_ += kQuantumFrames;
    } else {
        silentRun_ = 0;
    }
    const std::uint64_t w = written_.load(std::memory_order_relaxed);
    float mono[kQuantumFrames];
    in.downmixTo(mono);
    for (int i = 0; i < kQuantumFrames; ++i)
        ring_[(w + i) & mask_].store(mono[i], std::memory_order_relaxed);
    written_.store(w + kQuantumFrames, std::memory_order_release);
}

template <typename Out, typename Convert>
void AnalyserNode::copyWindow(Out* out, int count, Convert convert) const noexcept {
    const std::uint64_t room = static_cast<std::uint64_t>(mask_) + 1 - static_cast<std::uint64_t>(count);
    for (int attempt = 0; attempt < 8; ++attempt) {
        const std::uint64_t w = written_.load(std::memory_order_acquire);
        // Before enough was written the older part of the window is the ring's initial silence.
        const std::uint64_t from = w - static_cast<std::uint64_t>(count);
        // Acquire loads keep the re-check of the writer below after the copy.
        for (int i = 0; i < count; ++i)
            out[i] = convert(ring_[(from + static_cast<std::uint64_t>(i)) & mask_].load(std::memory_order_acquire));
        if (written_.load(std::memory_order_relaxed) - w <= room) return;
    }
}

void AnalyserNode::getFloatTimeDomainData(float* out, int count) const noexcept {
    copyWindow(out, std::min(count, fftSize_), [](float x) { return x; });
}

std::uint8_t AnalyserNode::toByte(float x) noexcept {
    const float b = std::floor(128.0f * (1.0f + x));
    if (!(b > 0.0f)) return 0;
    if (b >= 255.0f) return 255;
    return static_cast<std::uint8_t>(b);
}

void AnalyserNode::getByteTimeDomainData(std::uint8_t* out, int count) const noexcept {
    copyWindow(out, std::min(count, fftSize_), &AnalyserNode::toByte);
}

}  // namespace zunda::engine
