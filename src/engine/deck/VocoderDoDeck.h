#pragma once
// Keylock in high quality ("Keylock: alta qualidade"): a phase vocoder.
//
// Frames of 2048 samples (Hann) are taken from the track every 512 output
// frames, at the place the playhead will reach when the output arrives at the
// frame's centre, so the sound stays on the deck's position (grid and SYNC need
// no latency correction). Each frame's spectrum is turned, region by region
// around its peaks ("identity phase locking"), so that every peak's phase
// advances as its own frequency would over 512 output frames: a steady bass
// comes out as one steady tone instead of WSOLA's wobble. One set of rotations,
// taken from the louder channel at each peak, serves both channels, so the
// stereo image holds.
//
// Transients: a quick detector scans the track ahead of the frames (energy of
// the first difference in blocks of 64). While an onset lies in the frame,
// frames advance through the track at the output's own hop (no stretching) and
// the peaks whose energy rose take the track's own phases: the attack is
// copied as it is, without pre-echo. The run starts half its drift early, so
// the attack sits on the grid within about 1.5 ms at ±8 %; the drift is caught
// up over the next hops, by at most 128 frames each. A jump away from the expected place (a loop's wrap) starts the
// phases afresh from the track; the overlap of the windows crossfades it.
//
// Thread rules: construction and destruction off the audio thread (the FFT
// plans are allocated there); everything else audio thread only, without
// allocating.

#include <kiss_fftr.h>
#include <array>
#include <cstdint>

#include "engine/deck/AmostragemDoDeck.h"
#include "engine/deck/AudioDaFaixa.h"

namespace zunda::engine {

class VocoderDoDeck {
public:
    static constexpr int N = 2048;   // frame length (46 ms at 44.1 kHz)
    static constexpr int H = N / 4;  // output hop: Hann × Hann at a quarter overlap sums to 1.5
    static constexpr int kBins = N / 2 + 1;

    VocoderDoDeck();
    ~VocoderDoDeck();
    VocoderDoDeck(const VocoderDoDeck&) = delete;
    VocoderDoDeck& operator=(const VocoderDoDeck&) = delete;

    // The next render starts afresh at the playhead (after a jump or a load).
    void reset() noexcept { started_ = false; }
    bool hasState() const noexcept { return started_; }

    // Writes n frames of both outputs (a mono track feeds both) and moves `pos`
    // by r per frame through `step`.
    void render(const AudioDaFaixa& track, float* left, float* right, int n, double& pos, double r,
                const deck::PassoDaLeitura& step) noexcept;

private:
    using Espectro = std::array<kiss_fft_cpx, kBins>;

    void nextHop(const AudioDaFaixa& track, double pos, double r, const deck::PassoDaLeitura& step) noexcept;
    // Adds the frame centred on track frame `a` to the accumulator. `fresh`:
    // every peak takes the track's phase; `locked`: the frame advanced by H
    // over an onset.
    void frame(const AudioDaFaixa& track, std::int64_t a, bool fresh, bool locked) noexcept;
    // Reads, windows and transforms channel c of the frame starting at s.
    void analyse(const float* x, std::int64_t frames, std::int64_t s, int c) noexcept;
    // The phase rotation of one peak.
    kiss_fft_cpx rotation(int p, int hop, bool fresh, bool locked) const noexcept;
    // Whether the low end (below about 140 Hz) rises by more than 20 dB at the
    // onset: an attack out of silence there, not over a bass.
    bool graveSurge(const AudioDaFaixa& track) const noexcept;
    // Moves the onset detector up to track frame `upTo`.
    void scanOnsets(const AudioDaFaixa& track, std::int64_t upTo) noexcept;
    // Hands the accumulator's first H frames to the output and shifts it.
    void emit() noexcept;

    kiss_fftr_cfg fwd_;
    kiss_fftr_cfg inv_;

    bool started_ = false;
    int readAt_ = H;  // next output frame in out_
    std::int64_t aPrev_ = 0;
    int chans_ = 1;  // channels of the current frame (1 when both are the same)
    int chansPrev_ = 1;

    std::int64_t scanned_ = 0;  // the detector has seen the track up to here
    double energia_ = -1;       // running block energy; < 0: learning afresh
    std::int64_t onset_ = INT64_MIN / 2;
    bool travado_ = false;     // the last frame stepped over an onset
    bool graveLivre_ = false;  // nothing sounded in the low end before this onset

    std::array<float, N> quadro_{};
    std::array<Espectro, 2> x_{}, xPrev_{};
    Espectro y_{};
    std::array<float, kBins> mag2_{}, mag2Prev_{};
    std::array<kiss_fft_cpx, kBins> u_{}, uPrev_{};  // each bin's rotation (its peak's)
    std::array<int, kBins> peaks_{};
    std::array<std::array<float, N>, 2> acc_{};
    std::array<std::array<float, H>, 2> out_{};
};

}  // namespace zunda::engine
