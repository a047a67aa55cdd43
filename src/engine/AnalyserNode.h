#pragma once
// AnalyserNode: keeps the latest window of its input's mono mix (fftSize samples)
// for the UI thread to read, and passes the input through unchanged. The
// window is published without locks: the audio thread writes a ring twice the
// window's size and the reader copies the newest window, trying again if the
// writer lapped it meanwhile.
//
// Time-domain bytes follow the original: b = floor(128 × (1 + x)) clamped to 0..255.
//
// Thread rules: construction on the UI thread; process() on the audio thread
// only; the readers from any one thread at a time (the UI thread).

#include <atomic>
#include <cstdint>
#include <memory>

#include "engine/AudioContext.h"
#include "engine/BlocoDeAudio.h"

namespace zunda::engine {

class AnalyserNode {
public:
    // fftSize: a power of two from 32 to 32768.
    AnalyserNode(AudioContext& ctx, int fftSize = 2048);

    int fftSize() const noexcept { return fftSize_; }

    // Audio thread: records `in`; the second form also copies it to `out`.
    void process(const BlocoDeAudio& in) noexcept;
    void process(const BlocoDeAudio& in, BlocoDeAudio& out) noexcept {
        process(in);
        out.copyFrom(in);
    }

    // UI thread: the newest min(count, fftSize) samples, oldest first.
    void getFloatTimeDomainData(float* out, int count) const noexcept;
    void getByteTimeDomainData(std::uint8_t* out, int count) const noexcept;
    static std::uint8_t toByte(float x) noexcept;

private:
    template <typename Out, typename Convert>
    void copyWindow(Out* out, int count, Convert convert) const noexcept;

    const int fftSize_;
    std::uint32_t mask_;
    std::unique_ptr<std::atomic<float>[]> ring_;
    std::atomic<std::uint64_t> written_{0};  // samples written since construction
    std::uint64_t silentRun_ = 0;
};

}  // namespace zunda::engine
