#pragma once
// Waveforms in the forms CDJ players read from the analysis files: previews of
// 400, 100 and 1,200 columns and a detail of 150 points per second, monochrome
// and in colour.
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
    // 1,200 columns: brightness 0..7, then low+mid, low, mid, high, height, each 0..31.
    std::vector<std::array<std::uint8_t, 6>> prev1200;
    struct Detalhe {
        std::vector<std::uint8_t> h;  // D heights 0..31 (D = 150 per second)
        std::vector<std::uint8_t> w;  // D brightness values 0..7
        bool operator==(const Detalhe&) const = default;
    } detalhe;
    // D points: red (low), green (mid), blue (high) 0..7, then height 0..31.
    std::vector<std::array<std::uint8_t, 4>> cor;

    bool operator==(const OndasCdj&) const = default;
};

OndasCdj ondasCdj(std::span<const float> x, double sr);

}  // namespace zunda::analysis
