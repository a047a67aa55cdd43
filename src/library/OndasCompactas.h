#pragma once
// The CDJ waveform set as one compact BLOB for the store. Byte layout, all
// integers little-endian:
//
//   "ZO" (2 bytes), version 1 (1 byte)
//   u32 n400,  then n400 heights, then n400 brightness values      (1 byte each)
//   u32 n100,  then n100 heights                                   (1 byte each)
//   u32 n1200, then n1200 columns of 6 bytes
//   u32 D,     then D detail bytes: height (bits 0-4) | brightness << 5 (bits 5-7)
//   u32 nc,    then nc colour points as u16: red (bits 0-2) | green << 3 | blue << 6 | height << 9
//
// The detail and colour points are packed because they are most of the data
// (150 of each per second of music): 3 bytes a point instead of 6. Values
// outside their ranges (height 0…31, brightness and colours 0…7) are clamped.
//
// Thread rules: pure, any thread.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "library/Faixa.h"

namespace zunda::library {

std::vector<std::uint8_t> compactarOndas(const OndasCdj& ondas);

// Nothing when the bytes are not a complete blob of a known version.
std::optional<OndasCdj> expandirOndas(std::span<const std::uint8_t> blob);

}  // namespace zunda::library
