#pragma once
// Convolver: convolves its input with an impulse response, with no added
// latency, as the graph it models does:
// - with `normalize` on (the default), the response is scaled by the W3C
//   normalisation (its RMS power over all channels, the −58 dB calibration,
//   the sample-rate factor, and half again for a 4-channel response);
// - channel combinations: a mono response filters each input channel; a
//   stereo response filters left with its left and right with its right (a
//   mono input feeds both); a 4-channel response is "true stereo"
//   (L = inL*h0 + inR*h2, R = inL*h1 + inR*h3).
// The response is prepared (partitioned and transformed) on the UI thread and
// handed over; a new response starts with no tail.
//
// Thread rules: construction, setNormalize() and setBuffer() on the UI thread;
// process() and reset() on the audio thread only.

#include <memory>
#include <vector>

#include "engine/AudioBuffer.h"
#include "engine/AudioContext.h"
#include "engine/BlocoDeAudio.h"
#include "engine/ConvolucaoParticionada.h"
#include "engine/Repasse.h"

namespace zunda::engine {

class Convolver {
public:
    // The context is where the unit renders; a convolver keeps no clock of its own.
    explicit Convolver(AudioContext& /*ctx*/) noexcept {}

    // UI thread: applies to the next setBuffer(), as in the original.
    void setNormalize(bool normalize) noexcept { normalize_ = normalize; }
    // UI thread: the response (1, 2 or 4 channels); nullptr removes it (silence).
    void setBuffer(const std::shared_ptr<const AudioBuffer>& response);

    void process(const BlocoDeAudio& in, BlocoDeAudio& out) noexcept;
    // Audio thread: cuts the tail still sounding.
    void reset() noexcept;

    // The W3C normalisation scale of a response.
    static float normalizationScale(const AudioBuffer& response) noexcept;

private:
    struct Kernel {
        int responseChannels = 0;
        std::vector<std::unique_ptr<ConvolucaoParticionada>> paths;
    };

    bool normalize_ = true;
    Repasse<Kernel> kernel_;
};

}  // namespace zunda::engine
