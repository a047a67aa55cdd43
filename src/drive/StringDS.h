#pragma once
// DeviceSQL strings, the encoding of every text field of export.pdb.
//
//   ASCII only, at most 126 characters: one kind byte ((length + 1) * 2) + 1, then
//                                       the characters (the empty text is 0x03)
//   ASCII only, longer:                 0x40, u16 total length (4 + count), 0x00, characters
//   anything else:                      0x90, u16 total length (4 + 2 * UTF-16 units), 0x00,
//                                       UTF-16LE
//   column name (strColuna):            0x90 form of 0xFFFA, the name, 0xFFFB
//
// Thread rules: any thread (pure functions).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "drive/Bytes.h"

namespace zunda::drive {

inline constexpr std::uint8_t kStringLonga = 0x40;
inline constexpr std::uint8_t kStringUtf16 = 0x90;
inline constexpr std::size_t kMaxAsciiCurta = 126;

// UTF-8 text in, DeviceSQL bytes out.
Bytes strDS(std::string_view texto);
void anexarStrDS(Bytes& destino, std::string_view texto);
// A browse-menu column name, bracketed by the units 0xFFFA and 0xFFFB.
Bytes strColuna(std::string_view nome);

// The string that starts at `offset`, as UTF-8. A string that does not fit in
// `dados`, or of an unknown kind, reads as the empty text; ASCII kinds read each
// byte as a character 0 to 255.
std::string lerStrDS(std::span<const std::uint8_t> dados, std::size_t offset);
// How many bytes the string at `offset` takes; nothing when it does not fit in
// `dados` or is of an unknown kind.
std::optional<std::size_t> tamanhoDaStrDS(std::span<const std::uint8_t> dados, std::size_t offset);

}  // namespace zunda::drive
