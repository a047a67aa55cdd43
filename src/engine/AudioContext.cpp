#include "engine/AudioContext.h"

namespace zunda::engine {

AudioContext::AudioContext(double sampleRate, std::size_t commandCapacity)
    : sampleRate_(sampleRate), commands_(commandCapacity) {}

bool AudioContext::post(const Command& c) noexcept {
    if (commands_.push(c)) return true;
    dropped_.fetch_add(1, std::memory_order_relaxed);
    return false;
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
