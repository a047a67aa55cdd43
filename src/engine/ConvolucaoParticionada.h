#pragma once
// One impulse response convolved with one input channel, with no added
// latency, in fixed cost per quantum. Design:
//
// - The response is cut into stages of partitions: 128-frame partitions for its
//   first 2,048 frames, 1,024-frame partitions up to 16,384, then 8,192-frame
//   partitions for the rest. Each stage convolves by uniform partitioned
//   overlap-save (FFT of twice the partition, a frequency-domain delay line of
//   input spectra, a multiply-accumulate with the partitions' spectra).
// - The first stage works on the quantum being rendered (its input is all in
//   hand), so the output has no latency and no direct-form head is needed.
// - A later stage of block B starts at tap 2B: the block that completed before
//   the current one is transformed, multiplied and transformed back over the B
//   frames of the current block, a few partitions per quantum, so that no
//   quantum pays for a whole block. `stagger` shifts the schedule by one
//   quantum so that two channels do not transform in the same quantum.
// - After enough silent input every stored spectrum and buffer is exactly zero,
//   and the convolution stops working until sound returns.
//
// Thread rules: construction and destruction off the audio thread (they
// allocate); process() on the audio thread only.

#include <cstddef>
#include <cstdint>
#include <vector>

#include <kiss_fftr.h>

#include "engine/Constantes.h"

namespace zunda::engine {

class ConvolucaoParticionada {
public:
    // `scale` multiplies the response. `stagger` is 0 or 1.
    ConvolucaoParticionada(const float* response, std::size_t length, float scale, int stagger = 0);
    ~ConvolucaoParticionada();
    ConvolucaoParticionada(const ConvolucaoParticionada&) = delete;
    ConvolucaoParticionada& operator=(const ConvolucaoParticionada&) = delete;

    // Audio thread: one quantum; `in` nullptr means silence. Adds nothing and
    // returns false when the output is silent; otherwise writes `out`.
    bool process(const float* in, float* out) noexcept;
    // Audio thread: forgets the input heard so far (a cut tail); nothing allocates.
    void reset() noexcept;

    std::size_t length() const noexcept { return length_; }

private:
    struct Stage {
        int block = 0;       // partition size B
        int quanta = 0;      // B / 128
        int offset = 0;      // first tap of the stage
        int partitions = 0;  // K
        int bins = 0;        // B + 1
        int padded = 0;      // bins rounded up to 8
        kiss_fftr_cfg forward = nullptr;
        kiss_fftr_cfg inverse = nullptr;
        std::vector<float> hRe, hIm;  // K × padded: the partitions' spectra (scaled, 1/N folded in)
        std::vector<float> xRe, xIm;  // K × padded: ring of input spectra
        int head = 0;                 // slot of the newest input spectrum
        std::vector<float> accRe, accIm;
        std::vector<float> frame;            // 2B time-domain input
        std::vector<kiss_fft_cpx> spectrum;  // bins
        std::vector<float> result;           // 2B time-domain output
        std::vector<float> output;           // 2B: this block's output and the next one's
        int done = 0;                        // partitions accumulated in this block
    };

    void transformInput(Stage& s, std::int64_t frameStart) noexcept;
    void accumulate(Stage& s, int from, int to) noexcept;
    void transformOutput(Stage& s) noexcept;

    std::size_t length_;
    int stagger_;
    std::vector<Stage> stages_;
    std::vector<float> ring_;  // input history
    std::uint32_t ringMask_ = 0;
    std::int64_t quantum_ = 0;    // quanta processed
    std::int64_t silentRun_ = 0;  // silent input frames in a row
    std::int64_t idleAfter_ = 0;  // silent frames after which everything stored is zero
};

}  // namespace zunda::engine
