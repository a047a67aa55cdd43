#include "engine/DynamicsCompressor.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace zunda::engine {

namespace {

constexpr float kPiOverTwo = static_cast<float>(std::numbers::pi / 2);
constexpr float kPreDelaySeconds = 0.006f;
constexpr float kMeteringReleaseTimeConstant = 0.325f;
constexpr float kSpacingDb = 5.0f;
// Adaptive release: fractions of the release time at 15, 10, 5 and 0 dB of reduction.
constexpr float kReleaseZone1 = 0.09f, kReleaseZone2 = 0.16f, kReleaseZone3 = 0.42f, kReleaseZone4 = 0.98f;

float dbToLinear(float db) {
    return std::pow(10.0f, 0.05f * db);
}
float linearToDb(float x) {
    return 20.0f * std::log10(x);
}

}  // namespace

DynamicsCompressor::DynamicsCompressor(AudioContext& ctx) noexcept
    : threshold(ctx, -24.0f, -100.0f, 0.0f, Param::Rate::Control),
      knee(ctx, 30.0f, 0.0f, 40.0f, Param::Rate::Control),
      ratio(ctx, 12.0f, 1.0f, 20.0f, Param::Rate::Control),
      attack(ctx, 0.003f, 0.0f, 1.0f, Param::Rate::Control),
      release(ctx, 0.25f, 0.0f, 1.0f, Param::Rate::Control),
      sampleRate_(ctx.sampleRate()) {
    meteringReleaseK_ = static_cast<float>(1.0 - std::exp(-1.0 / (sampleRate_ * kMeteringReleaseTimeConstant)));
    writeIndex_ = static_cast<int>(kPreDelaySeconds * static_cast<float>(sampleRate_));
}

// Exponential knee: matches the line's slope at the threshold and tends to
// threshold + 1 / k.
float DynamicsCompressor::kneeCurve(float x, float k) const noexcept {
    if (x < linearThreshold_) return x;
    return linearThreshold_ + (1 - std::exp(-k * (x - linearThreshold_))) / k;
}

float DynamicsCompressor::saturate(float x, float k) const noexcept {
    if (x < kneeThreshold_) return kneeCurve(x, k);
    const float xDb = linearToDb(x);
    const float yDb = ykneeThresholdDb_ + slope_ * (xDb - kneeThresholdDb_);
    return dbToLinear(yDb);
}

float DynamicsCompressor::slopeAt(float x, float k) const noexcept {
    if (x < linearThreshold_) return 1;
    const float x2 = x * 1.001f;
    const float xDb = linearToDb(x);
    const float x2Db = linearToDb(x2);
    const float yDb = linearToDb(kneeCurve(x, k));
    const float y2Db = linearToDb(kneeCurve(x2, k));
    return (y2Db - yDb) / (x2Db - xDb);
}

float DynamicsCompressor::kAtSlope(float desiredSlope) const noexcept {
    const float x = dbToLinear(dbThreshold_ + dbKnee_);
    float minK = 0.1f, maxK = 10000.0f, k = 5.0f;
    for (int i = 0; i < 15; ++i) {
        if (slopeAt(x, k) < desiredSlope)
            maxK = k;
        else
            minK = k;
        k = std::sqrt(minK * maxK);
    }
    return k;
}

void DynamicsCompressor::updateCurve(float dbThreshold, float dbKnee, float ratioValue) noexcept {
    if (dbThreshold == dbThreshold_ && dbKnee == dbKnee_ && ratioValue == ratio_) return;
    dbThreshold_ = dbThreshold;
    linearThreshold_ = dbToLinear(dbThreshold);
    dbKnee_ = dbKnee;
    ratio_ = ratioValue;
    slope_ = 1 / ratio_;
    const float k = kAtSlope(1 / ratio_);
    kneeThresholdDb_ = dbThreshold + dbKnee;
    kneeThreshold_ = dbToLinear(kneeThresholdDb_);
    ykneeThresholdDb_ = linearToDb(kneeCurve(kneeThreshold_, k));
    K_ = k;
}

float DynamicsCompressor::curve(float x) noexcept {
    updateCurve(threshold.value(), knee.value(), ratio.value());
    return saturate(x, K_);
}

void DynamicsCompressor::process(const BlocoDeAudio& in, BlocoDeAudio& out) noexcept {
    threshold.render();
    knee.render();
    ratio.render();
    attack.render();
    release.render();
    const int channels = in.channels;
    const int preDelayFrames = static_cast<int>(kPreDelaySeconds * static_cast<float>(sampleRate_));

    // Silence in, the look-ahead flushed and the gain back within 0.001 dB of
    // unity (the detector only tends to 1): settle at unity and do nothing.
    quietFrames_ = in.silent ? quietFrames_ + kQuantumFrames : 0;
    if (quietFrames_ > preDelayFrames + kQuantumFrames && std::sin(kPiOverTwo * compressorGain_) >= 0.99989f &&
        detectorAverage_ >= 0.99989f) {
        detectorAverage_ = 1;
        compressorGain_ = 1;
        meteringGain_ = 0;
        out.clear(channels);
        reduction_.store(0.0f, std::memory_order_relaxed);
        return;
    }

    updateCurve(threshold.constantValue(), knee.constantValue(), ratio.constantValue());
    const float k = K_;
    const float fullRangeGain = saturate(1, k);
    const float makeup = std::pow(1 / fullRangeGain, 0.6f);
    const auto fs = static_cast<float>(sampleRate_);

    const float attackFrames = std::max(0.001f, attack.constantValue()) * fs;
    const float releaseFrames = fs * release.constantValue();
    const float satReleaseFrames = 0.0025f * fs;

    // A smooth release curve through four points (x = 0..3 for 15..0 dB of reduction).
    const float y1 = releaseFrames * kReleaseZone1, y2 = releaseFrames * kReleaseZone2,
                y3 = releaseFrames * kReleaseZone3, y4 = releaseFrames * kReleaseZone4;
    const float kA = 0.9999999999999998f * y1 + 1.8432219684323923e-16f * y2 - 1.9373394351676423e-16f * y3 +
                     8.824516011816245e-18f * y4;
    const float kB =
        -1.5788320352845888f * y1 + 2.3305837032074286f * y2 - 0.9141194204840429f * y3 + 0.1623677525612032f * y4;
    const float kC =
        0.5334142869106424f * y1 - 1.272736789213631f * y2 + 0.9258856042207512f * y3 - 0.18656310191776226f * y4;
    const float kD =
        0.08783463138207234f * y1 - 0.1694162967925622f * y2 + 0.08588057951595272f * y3 - 0.00429891410546283f * y4;
    const float kE =
        -0.042416883008123074f * y1 + 0.1115693827987602f * y2 - 0.09764676325265872f * y3 + 0.028494263462021576f * y4;

    int frame = 0;
    for (int division = 0; division < kQuantumFrames / kDivision; ++division) {
        if (!std::isfinite(detectorAverage_)) detectorAverage_ = 1;
        const float desiredGain = detectorAverage_;
        // Pre-warp so that the sine warp below gives the desired gain.
        const float scaledDesiredGain = std::asin(desiredGain) / kPiOverTwo;
        const bool releasing = scaledDesiredGain > compressorGain_;
        float compressionDiffDb = linearToDb(compressorGain_ / scaledDesiredGain);
        float envelopeRate;
        if (releasing) {
            maxAttackCompressionDiffDb_ = -1;
            if (!std::isfinite(compressionDiffDb)) compressionDiffDb = -1;
            float x = std::clamp(compressionDiffDb, -12.0f, 0.0f);
            x = 0.25f * (x + 12);
            const float x2 = x * x, x3 = x2 * x, x4 = x2 * x2;
            const float adaptiveReleaseFrames = kA + kB * x + kC * x2 + kD * x3 + kE * x4;
            envelopeRate = dbToLinear(kSpacingDb / adaptiveReleaseFrames);
        } else {
            if (!std::isfinite(compressionDiffDb)) compressionDiffDb = 1;
            if (maxAttackCompressionDiffDb_ == -1 || maxAttackCompressionDiffDb_ < compressionDiffDb)
                maxAttackCompressionDiffDb_ = compressionDiffDb;
            const float effAttenDiffDb = std::max(0.5f, maxAttackCompressionDiffDb_);
            const float x = 0.25f / effAttenDiffDb;
            envelopeRate = 1 - std::pow(x, 1 / attackFrames);
        }

        for (int n = 0; n < kDivision; ++n, ++frame) {
            float peak = 0;
            for (int c = 0; c < channels; ++c) {
                const float s = in.data[c][frame];
                preDelay_[c][writeIndex_] = s;
                peak = std::max(peak, std::fabs(s));
            }
            const float shaped = saturate(peak, k);
            const float attenuation = peak <= 0.0001f ? 1 : shaped / peak;
            const float attenuationDb = std::max(2.0f, -linearToDb(attenuation));
            const float satReleaseRate = dbToLinear(attenuationDb / satReleaseFrames) - 1;
            const float rate = attenuation > detectorAverage_ ? satReleaseRate : 1;
            detectorAverage_ += (attenuation - detectorAverage_) * rate;
            detectorAverage_ = std::min(1.0f, detectorAverage_);
            if (!std::isfinite(detectorAverage_)) detectorAverage_ = 1;

            if (envelopeRate < 1) {
                compressorGain_ += (scaledDesiredGain - compressorGain_) * envelopeRate;
            } else {
                compressorGain_ = std::min(1.0f, compressorGain_ * envelopeRate);
            }
            const float warped = std::sin(kPiOverTwo * compressorGain_);
            const float totalGain = makeup * warped;

            const float dbRealGain = linearToDb(warped);
            if (dbRealGain < meteringGain_)
                meteringGain_ = dbRealGain;
            else
                meteringGain_ += (dbRealGain - meteringGain_) * meteringReleaseK_;

            for (int c = 0; c < channels; ++c)
                out.data[c][frame] = preDelay_[c][readIndex_] * totalGain;
            readIndex_ = (readIndex_ + 1) & (kPreDelayCapacity - 1);
            writeIndex_ = (writeIndex_ + 1) & (kPreDelayCapacity - 1);
        }
    }
    out.channels = channels;
    out.silent = false;
    reduction_.store(meteringGain_, std::memory_order_relaxed);
}

}  // namespace zunda::engine
