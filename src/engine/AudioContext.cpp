#include "engine/AudioContext.h"

#include <cmath>
#include <limits>

namespace zunda::engine {

AudioContext::AudioContext(double sampleRate, std::size_t commandCapacity)
    : sampleRate_(sampleRate), commands_(commandCapacity) {}

bool AudioContext::post(const Comando& c) noexcept {
    if (commands_.push(c)) return true;
    dropped_.fetch_add(1, std::memory_order_relaxed);
    return false;
}

std::int64_t AudioContext::frameOf(double time) const noexcept {
    const double f = time * sampleRate_;
    if (!(f < 9e18)) return std::numeric_limits<std::int64_t>::max();
    if (!(f > -9e18)) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(std::ceil(f - 1e-6));
}

void AudioContext::beginQuantum() noexcept {
    quantumFrame_ = frames_.load(std::memory_order_relaxed);
    while (auto c = commands_.pop()) {
        if (c->apply) c->apply(*c);
    }
}

void AudioContext::endQuantum() noexcept {
    frames_.store(quantumFrame_ + kQuantumFrames, std::memory_order_release);
}

}  // namespace zunda::engine
