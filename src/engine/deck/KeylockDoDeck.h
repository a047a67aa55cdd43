#pragma once
// Keylock ("master tempo") for the transport processor: WSOLA time stretching.
//
// Two Hann-windowed grains of 2048 frames, launched alternately every 1024
// output frames, always read the source at normal speed, so the pitch stays
// while the playhead moves at the deck's speed. Each new grain is placed within
// ±256 frames of the playhead where it best matches what the sounding grain will
// play next (normalised cross-correlation over 256 frames of the first channel);
// without that search the overlapping grains cancel and the sound turns hollow.
// One grain state serves both channels so left and right cannot drift apart.
//
// Thread rules: audio thread only. Nothing here allocates.

#include <array>
#include <cstdint>

#include "engine/deck/AmostragemDoDeck.h"
#include "engine/deck/AudioDaFaixa.h"

namespace zunda::engine {

class KeylockDoDeck {
public:
    static constexpr int GRAIN = 2048;
    static constexpr int HOP = GRAIN / 2;
    static constexpr int kSearch = 256;
    static constexpr int CORR_LEN = 256;

    // Periodic Hann window: HANN[i] = 0.5 - 0.5 cos(2πi / GRAIN).
    static const std::array<float, GRAIN>& hann() noexcept;

    // Both grains gone, the launch clock at 0: the next frame launches afresh.
    void reset() noexcept;
    bool hasGrains() const noexcept { return a_.present || b_.present; }

    // Writes n frames of both outputs (a mono track feeds both) and moves `pos`
    // by r per frame through `step`.
    void render(const AudioDaFaixa& track, float* left, float* right, int n, double& pos, double r,
                const deck::PassoDaLeitura& step) noexcept;

    // The best start for a grain launched at `nominal` next to one that will
    // read on from `otherReadPos` (the WSOLA search over the first channel).
    double searchStart(const float* x, std::int64_t frames, double nominal, double otherReadPos) noexcept;

private:
    struct Grain {
        bool present = false;
        double start = 0;
        int i = 0;
        bool active() const noexcept { return present && i < GRAIN; }
    };

    static void addGrain(const Grain& g, const AudioDaFaixa& track, float* left, float* right, int len) noexcept;
    void launch(Grain& grain, const Grain* other, const float* x, std::int64_t frames, double nominal) noexcept;

    // Candidates span nominal ± (kSearch + fine reach), each CORR_LEN long.
    static constexpr int kReach = kSearch + 3;
    static constexpr int kWindow = 2 * kReach + CORR_LEN;

    Grain a_, b_;
    int grainClock_ = 0;
    std::array<float, CORR_LEN> ref_{};         // what the sounding grain plays next
    std::array<float, kWindow> window_{};       // the candidates' samples
    std::array<double, kWindow + 1> energy_{};  // running sum of squares over window_
};

}  // namespace zunda::engine
