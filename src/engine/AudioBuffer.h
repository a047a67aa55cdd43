#pragma once
// Sample data in memory: one float array per channel at a sample rate. Built
// off the audio thread and shared read-only (std::shared_ptr<const AudioBuffer>).

#include <cstddef>
#include <vector>

#include "engine/Constantes.h"

namespace zunda::engine {

struct AudioBuffer {
    double sampleRate = kSampleRate;
    std::vector<std::vector<float>> channels;

    AudioBuffer() = default;
    AudioBuffer(int channelCount, std::size_t length, double rate = kSampleRate)
        : sampleRate(rate), channels(static_cast<std::size_t>(channelCount), std::vector<float>(length, 0.0f)) {}

    int numberOfChannels() const noexcept { return static_cast<int>(channels.size()); }
    std::size_t length() const noexcept { return channels.empty() ? 0 : channels[0].size(); }
};

}  // namespace zunda::engine
