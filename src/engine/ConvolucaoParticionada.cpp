/*
 * Convolves a stream with a fixed response by splitting the response into stages of growing
 * partitions, whose spectra the constructor computes once. process() writes each quantum into a
 * shared input ring, and the stages read their frames from it: transformInput() adds a spectrum to
 * the stage's history, accumulate() multiplies the history with the partitions, and
 * transformOutput() returns to the time domain. The first stage does all three in one quantum;
 * later ones spread them over a block and fill the output of the next block. The quantum counter
 * drives that schedule, so process() has to run once per quantum, silent or not.
 */
#include "engine/ConvolucaoParticionada.h"

#include <algorithm>
#include <cstring>

namespace zunda::engine {

namespace {

constexpr int kFirstStageEnd = 2048;  // taps covered by the 128-frame partitions
constexpr int kGrowth = 8;            // each later stage's partition is 8 times larger
constexpr int kMaxBlock = 8192;

int arredondar8(int n) {
    return (n + 7) & ~7;
}

}  // namespace

ConvolucaoParticionada::ConvolucaoParticionada(const float* response, std::size_t length, float scale, int stagger)
    : length_(length), stagger_(stagger & 1) {
    const auto total = static_cast<std::int64_t>(length);
    // Stage layout: (block, first tap, end tap).
    struct Plano {
        int block;
        std::int64_t from, to;
    };
    std::vector<Plano> planos;
    // For 20,000 taps the plan is 0 to 2,048 in blocks of 128, 2,048 to 16,384 in blocks of 1,024,
    // and 16,384 to 20,000 in one block of 8,192. The stages meet without gap or overlap because
    // kFirstStageEnd is twice the second block size and each later end, 2 * block * kGrowth, is
    // twice the next block.
    planos.push_back({kQuantumFrames, 0, std::min<std::int64_t>(total, kFirstStageEnd)});
    for (int block = kQuantumFrames * kGrowth; planos.back().to < total; block *= kGrowth) {
        const std::int64_t from = 2LL * block;
        const bool last = block >= kMaxBlock;
        const std::int64_t to = last ? total : std::min<std::int64_t>(total, 2LL * block * kGrowth);
        planos.push_back({block, from, to});
    }
    int maxBlock = kQuantumFrames;
    for (const Plano& p : planos) {
        // Only an empty response gets here, leaving no stages at all.
        if (p.to <= p.from) continue;
        Stage s;
        s.block = p.block;
        s.quanta = p.block / kQuantumFrames;
        s.offset = static_cast<int>(p.from);
        s.partitions = static_cast<int>((p.to - p.from + p.block - 1) / p.block);
        s.bins = p.block + 1;
        // Whole groups of 8 let accumulate() run without a remainder loop: 129 bins become 136.
        // The extra entries stay zero in both spectra, so they add nothing.
        s.padded = arredondar8(s.bins);
        const int n = 2 * p.block;
        s.forward = kiss_fftr_alloc(n, 0, nullptr, nullptr);
        s.inverse = kiss_fftr_alloc(n, 1, nullptr, nullptr);
        const auto area = static_cast<std::size_t>(s.partitions) * static_cast<std::size_t>(s.padded);
        s.hRe.assign(area, 0.0f);
        s.hIm.assign(area, 0.0f);
        s.xRe.assign(area, 0.0f);
        s.xIm.assign(area, 0.0f);
        s.accRe.assign(static_cast<std::size_t>(s.padded), 0.0f);
        s.accIm.assign(static_cast<std::size_t>(s.padded), 0.0f);
        s.frame.assign(static_cast<std::size_t>(n), 0.0f);
        s.spectrum.assign(static_cast<std::size_t>(s.bins), kiss_fft_cpx{0, 0});
        s.result.assign(static_cast<std::size_t>(n), 0.0f);
        s.output.assign(static_cast<std::size_t>(n), 0.0f);
        // Partition k holds taps [from + kB, from + (k+1)B), zero-padded to 2B.
        const float norm = scale / static_cast<float>(n);  // the inverse transform is unnormalised
        for (int k = 0; k < s.partitions; ++k) {
            std::fill(s.frame.begin(), s.frame.end(), 0.0f);
            for (int i = 0; i < p.block; ++i) {
                const std::int64_t tap = p.from + static_cast<std::int64_t>(k) * p.block + i;
                if (tap < p.to) s.frame[static_cast<std::size_t>(i)] = response[tap] * norm;
            }
            kiss_fftr(s.forward, s.frame.data(), s.spectrum.data());
            const auto base = static_cast<std::size_t>(k) * static_cast<std::size_t>(s.padded);
            for (int b = 0; b < s.bins; ++b) {
                s.hRe[base + static_cast<std::size_t>(b)] = s.spectrum[static_cast<std::size_t>(b)].r;
                s.hIm[base + static_cast<std::size_t>(b)] = s.spectrum[static_cast<std::size_t>(b)].i;
            }
        }
        std::fill(s.frame.begin(), s.frame.end(), 0.0f);
        maxBlock = std::max(maxBlock, p.block);
        // The move copies the raw FFT handles, and Stage has no destructor, so they are freed
        // once, by the destructor of the whole object.
        stages_.push_back(std::move(s));
    }
    std::uint32_t size = 1;
    // ringMask_ needs a power of two. The longest look back is two blocks plus up to two quanta,
    // which four blocks cover.
    while (size < 4u * static_cast<std::uint32_t>(maxBlock))
        size <<= 1;
    ring_.assign(size, 0.0f);
    ringMask_ = size - 1;
    idleAfter_ = total + 4LL * maxBlock + 2 * kQuantumFrames;
    // Starts at the threshold, so if the first quantum is silent it already counts as idle.
    silentRun_ = idleAfter_;
}

ConvolucaoParticionada::~ConvolucaoParticionada() {
    for (Stage& s : stages_) {
        kiss_fftr_free(s.forward);
        kiss_fftr_free(s.inverse);
    }
}

// Frames before time zero are valid: the unsigned cast and the mask wrap them, so -128 in a ring
// of 512 reads slot 384, which is still zero.
void ConvolucaoParticionada::transformInput(Stage& s, std::int64_t frameStart) noexcept {
    const int n = 2 * s.block;
    for (int i = 0; i < n; ++i)
        s.frame[static_cast<std::size_t>(i)] = ring_[static_cast<std::uint64_t>(frameStart + i) & ringMask_];
    kiss_fftr(s.forward, s.frame.data(), s.spectrum.data());
    s.head = s.head + 1 == s.partitions ? 0 : s.head + 1;
    const auto base = static_cast<std::size_t>(s.head) * static_cast<std::size_t>(s.padded);
    float* __restrict re = s.xRe.data() + base;
    float* __restrict im = s.xIm.data() + base;
    for (int b = 0; b < s.bins; ++b) {
        re[b] = s.spectrum[static_cast<std::size_t>(b)].r;
        im[b] = s.spectrum[static_cast<std::size_t>(b)].i;
    }
    // The sums belong to one input frame, so they restart with each new spectrum.
    std::fill(s.accRe.begin(), s.accRe.end(), 0.0f);
    std::fill(s.accIm.begin(), s.accIm.end(), 0.0f);
    s.done = 0;
}

void ConvolucaoParticionada::accumulate(Stage& s, int from, int to) noexcept {
    float* __restrict aRe = s.accRe.data();
    float* __restrict aIm = s.accIm.data();
    const int padded = s.padded;
    for (int k = from; k < to; ++k) {
        // Partition k pairs with the spectrum from k blocks ago. With 14 partitions and head 2, k
        // = 5 gives -3, which wraps to slot 11.
        int slot = s.head - k;
        if (slot < 0) slot += s.partitions;
        const float* __restrict xr = s.xRe.data() + static_cast<std::size_t>(slot) * padded;
        const float* __restrict xi = s.xIm.data() + static_cast<std::size_t>(slot) * padded;
        const float* __restrict hr = s.hRe.data() + static_cast<std::size_t>(k) * padded;
        const float* __restrict hi = s.hIm.data() + static_cast<std::size_t>(k) * padded;
        for (int b = 0; b < padded; b += 8) {
            // Fixed inner length so the compiler turns it into vector code.
            for (int j = 0; j < 8; ++j) {
                const int i = b + j;
                aRe[i] += xr[i] * hr[i] - xi[i] * hi[i];
                aIm[i] += xr[i] * hi[i] + xi[i] * hr[i];
            }
        }
    }
    s.done = std::max(s.done, to);
}

void ConvolucaoParticionada::transformOutput(Stage& s) noexcept {
    for (int b = 0; b < s.bins; ++b)
        s.spectrum[static_cast<std::size_t>(b)] =
            kiss_fft_cpx{s.accRe[static_cast<std::size_t>(b)], s.accIm[static_cast<std::size_t>(b)]};
    kiss_fftri(s.inverse, s.spectrum.data(), s.result.data());
}

// Leaves quantum_ alone, so the stagger between channels survives a reset.
void ConvolucaoParticionada::reset() noexcept {
    if (silentRun_ > idleAfter_) return;  // already nothing but zeros
    for (Stage& st : stages_) {
        std::fill(st.xRe.begin(), st.xRe.end(), 0.0f);
        std::fill(st.xIm.begin(), st.xIm.end(), 0.0f);
        std::fill(st.accRe.begin(), st.accRe.end(), 0.0f);
        std::fill(st.accIm.begin(), st.accIm.end(), 0.0f);
        std::fill(st.result.begin(), st.result.end(), 0.0f);
        std::fill(st.output.begin(), st.output.end(), 0.0f);
    }
    std::fill(ring_.begin(), ring_.end(), 0.0f);
    silentRun_ = idleAfter_ + 1;
}

bool ConvolucaoParticionada::process(const float* in, float* out) noexcept {
    silentRun_ = in ? 0 : silentRun_ + kQuantumFrames;
    // Advances even when idle, to keep the block phases aligned. Quanta skipped this way lose
    // nothing, since the input they would have transformed is zero.
    const std::int64_t q = quantum_++;
    if (silentRun_ > idleAfter_) return false;  // everything stored is zero

    const std::int64_t t0 = q * kQuantumFrames;
    // Silence is written as zeros too, otherwise old sound would return when the ring wraps.
    for (int i = 0; i < kQuantumFrames; ++i)
        ring_[static_cast<std::uint64_t>(t0 + i) & ringMask_] = in ? in[i] : 0.0f;

    std::fill(out, out + kQuantumFrames, 0.0f);
    for (Stage& s : stages_) {
        if (s.quanta == 1) {
            // Immediate stage: the frame ends with this quantum's input.
            transformInput(s, t0 - kQuantumFrames);
            accumulate(s, 0, s.partitions);
            transformOutput(s);
            for (int i = 0; i < kQuantumFrames; ++i)
                out[i] += s.result[static_cast<std::size_t>(kQuantumFrames) + static_cast<std::size_t>(i)];
            continue;
        }
        const int m = s.quanta;
        const auto phase = static_cast<int>(q % m);
        const std::int64_t cycle = q / m;
        const int B = s.block;
        const int lead = stagger_;
        const int spread = m - 3;  // quanta that share the multiply-accumulate
        // The frame holds the two blocks before the current one. Its valid half is played in the
        // next cycle, two blocks after its input, which is the delay of the stage's first tap.
        if (phase == lead) transformInput(s, (cycle - 2) * B);
        if (phase > lead && phase <= lead + spread) {
            // Rounded up so that the last sharing quantum reaches every partition: with m = 8 and
            // 14 partitions, done goes 3, 6, 9, 12, 14.
            const int target = (s.partitions * (phase - lead) + spread - 1) / spread;
            if (target > s.done) accumulate(s, s.done, std::min(target, s.partitions));
        }
        // At most the last quantum of the cycle (phase 6 or 7 when m = 8), so the next block is
        // ready before it is read.
        if (phase == lead + m - 2) {
            // Has work left only when idle quanta were skipped earlier in the cycle.
            if (s.done < s.partitions) accumulate(s, s.done, s.partitions);
            transformOutput(s);
            // Overlap-save: the last B samples are the next block's output.
            float* next = s.output.data() + static_cast<std::size_t>(((cycle + 1) & 1) * B);
            std::memcpy(next, s.result.data() + B, sizeof(float) * static_cast<std::size_t>(B));
        }
        // The halves of output alternate by cycle parity, so writing the next block never touches
        // the one being played.
        const float* now = s.output.data() + static_cast<std::size_t>((cycle & 1) * B + phase * kQuantumFrames);
        for (int i = 0; i < kQuantumFrames; ++i)
            out[i] += now[i];
    }
    return true;
}

}  // namespace zunda::engine
