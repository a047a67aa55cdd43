#pragma once
// Delay line with a fractional delay (linear interpolation between samples),
// its time an a-rate parameter in seconds (0 to the maximum given at
// construction). Storage is sized at construction.
//
// Two ways to use it:
// - process(): a plain delay, out[n] = in[n − delayTime[n]], a delay of 0
//   passing the input straight through;
// - begin(), read(), write(), end(): for feedback loops closed inside an effect
//   sample by sample (an echo, a flanger), with no one-quantum minimum. A read
//   in a loop is at least one sample back, since the sample being made is not
//   written yet.
//
// Thread rules: construction on the UI thread; everything else on the audio
// thread only.

#include <cstdint>
#include <memory>

#include "engine/AudioContext.h"
#include "engine/BlocoDeAudio.h"
#include "engine/Param.h"

namespace zunda::engine {

class DelayLine {
public:
    DelayLine(AudioContext& ctx, double maxDelaySeconds);

    Param delayTime;  // seconds

    double maxDelaySeconds() const noexcept { return maxSeconds_; }

    void process(const BlocoDeAudio& in, BlocoDeAudio& out) noexcept;

    // Per-sample use within one quantum: begin(), then for each frame i read()
    // and/or write() per channel, then end().
    void begin() noexcept;
    float read(int channel, int i) const noexcept;
    void write(int channel, int i, float x) noexcept { buffer_[channel][(write_ + i) & mask_] = x; }
    void end() noexcept;

    // Audio thread: zeroes the stored signal (a cut tail).
    void clear() noexcept;
    // Audio thread: whether everything stored is silence (the tail has ended),
    // given that silent input keeps being written.
    bool drained() const noexcept { return silentRun_ > maxFrames_ + 1; }
    // Audio thread: per-sample users report the silence they wrote this quantum.
    void noteInput(bool silent) noexcept { silentRun_ = silent ? silentRun_ + kQuantumFrames : 0; }

private:
    float readAt(int channel, std::int64_t writeIndex, double delayFrames) const noexcept;

    AudioContext& ctx_;
    const double maxSeconds_;
    std::int64_t maxFrames_;
    std::uint32_t mask_;
    std::unique_ptr<float[]> storage_;
    float* buffer_[kMaxChannels];
    std::uint32_t write_ = 0;  // index of frame 0 of the current quantum
    std::int64_t silentRun_ = 0;
};

}  // namespace zunda::engine
