#pragma once
// Waveforms in the forms CDJ players read from the analysis files: previews of
// 400, 100 and 1,200 columns and a detail of 150 points per second, monochrome
// and in colour.
//
// Colour is drawn by the players from the three bands' values as they stand,
// so each form is scaled for how it is drawn:
// - the colour detail (`cor`) scales each band by its own largest value over
//   the track: a track's highs use the whole 0..7 of blue, not what is left of
//   it after the bass;
// - the colour preview (`prev1200`) keeps the bands on one scale, the track's
//   largest band value, so a quiet hi-hat intro stays lower than the drop, but
//   as the square root of that ratio (amplitude to loudness, roughly), so the
//   highs stay visible beside the bass.
//
// Thread rules: pure, any thread.

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace zunda::analysis {

struct OndasCdj {
    struct Preview400 {
        std::vector<std::uint8_t> h;  // 400 heights 0..31
        std::vector<std::uint8_t> w;  // 400 brightness values 0..7
        bool operator==(const Preview400&) const = default;
    } prev400;
    struct Preview100 {
        std::vector<std::uint8_t> h;  // 100 heights 0..15
        bool operator==(const Preview100&) const = default;
    } prev100;
    // 1,200 columns of 6 bytes, each 0..kMaxPrev1200, in the order players read
    // them: whiteness (the column's mean share of highs), whiteness (its
    // brightest point's), energy below 10 kHz, low, mid, high.
    static constexpr std::uint8_t kMaxPrev1200 = 127;
    std::vector<std::array<std::uint8_t, 6>> prev1200;
    struct Detalhe {
        std::vector<std::uint8_t> h;  // D heights 0..31 (D = 150 per second)
        std::vector<std::uint8_t> w;  // D brightness values 0..7
        bool operator==(const Detalhe&) const = default;
    } detalhe;
    // D points: red (low), green (mid), blue (high) 0..7, each band on its own
    // scale (see above), then height 0..31.
    std::vector<std::array<std::uint8_t, 4>> cor;

    bool operator==(const OndasCdj&) const = default;
};

OndasCdj ondasCdj(std::span<const float> x, double sr);

}  // namespace zunda::analysis
