#pragma once
// Dynamics compressor with the processing model of the graph it models
// (Chromium's, as the W3C describes it): a 6 ms look-ahead, a static curve
// linear up to the threshold, an exponential knee, then the ratio; a detector
// on the un-delayed peak of all channels; attack and an adaptive release that
// recovers faster from deeper reduction; a sine warp of the gain; and the
// automatic makeup gain (the curve's output at 0 dBFS, inverted, to the power
// 0.6). The parameters are k-rate, read every quantum.
//
// Thread rules: construction and the parameters' scheduling on the UI thread;
// process() on the audio thread; reduction() from any thread.

#include <atomic>

#include "engine/AudioContext.h"
#include "engine/BlocoDeAudio.h"
#include "engine/Param.h"

namespace zunda::engine {

class DynamicsCompressor {
public:
    explicit DynamicsCompressor(AudioContext& ctx) noexcept;

    Param threshold;  // dB, −100..0, default −24
    Param knee;       // dB, 0..40, default 30
    Param ratio;      // 1..20, default 12
    Param attack;     // seconds, 0..1, default 0.003
    Param release;    // seconds, 0..1, default 0.25

    // Any thread: the gain reduction being applied, in dB (0 or negative).
    float reduction() const noexcept { return reduction_.load(std::memory_order_relaxed); }

    void process(const BlocoDeAudio& in, BlocoDeAudio& out) noexcept;

    // The static curve's output for a linear input level (for tests and meters).
    float curve(float x) noexcept;

private:
    static constexpr int kPreDelayCapacity = 1024;  // frames, a power of two
    static constexpr int kDivision = 32;            // the envelope is updated every 32 frames

    void updateCurve(float dbThreshold, float dbKnee, float ratioValue) noexcept;
    float kneeCurve(float x, float k) const noexcept;
    float saturate(float x, float k) const noexcept;
    float slopeAt(float x, float k) const noexcept;
    float kAtSlope(float desiredSlope) const noexcept;

    const double sampleRate_;
    // Static curve.
    float dbThreshold_ = -1000, dbKnee_ = -1000, ratio_ = -1000;
    float linearThreshold_ = 0, slope_ = 1, kneeThreshold_ = 0, kneeThresholdDb_ = 0, ykneeThresholdDb_ = 0, K_ = 1;
    // Envelope.
    float detectorAverage_ = 1;  // starts at "no reduction" rather than full reduction
    float compressorGain_ = 1;
    float maxAttackCompressionDiffDb_ = -1;
    float meteringGain_ = 0;  // dB
    float meteringReleaseK_;
    // Look-ahead.
    float preDelay_[kMaxChannels][kPreDelayCapacity] = {};
    int readIndex_ = 0;
    int writeIndex_;
    int quietFrames_ = 0;  // silent input frames since the last sound
    std::atomic<float> reduction_{0.0f};
};

}  // namespace zunda::engine
