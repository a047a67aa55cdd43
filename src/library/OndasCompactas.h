#pragma once
// The CDJ waveform set as one compact BLOB for the store. Byte layout, all
// integers little-endian:
//
//   "ZO" (2 bytes), version 2 (1 byte)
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
// Version 1 held the colour preview as [brightness 0…7, low+mid, low, mid,
// high, height] on 0…31 and the colour points with the three bands on one
// scale. Such a blob is read into today's forms (OndasCdj.h): the preview's
// bands on the square-root scale, the lower half from the low and mid bands,
// the colour points stretched band by band to their own largest value. Close
// to a new analysis, without one.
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
