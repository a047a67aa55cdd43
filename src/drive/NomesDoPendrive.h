#pragma once
// Names on the drive: cleaning folder and file names for FAT32 (the file system
// every CDJ reads), comparing them as FAT32 does (ignoring case), and the
// analysis folder of each track.
//
// Thread rules: any thread (pure functions).

#include <cstdint>
#include <string>
#include <string_view>

namespace zunda::drive {

inline constexpr std::size_t kMaxNome = 80;  // UTF-16 units kept of a cleaned name

// A folder or file name FAT32 accepts: "Sem nome" for an empty text; "_" for
// \ / : * ? " < > | and control characters; white space runs become one space,
// trimmed; at most 80 UTF-16 units (never half a surrogate pair); no trailing dots
// or spaces; "_" after a reserved device name (CON, PRN, AUX, NUL, COM1-9, LPT1-9,
// with or without an extension).
std::string limpar(std::string_view nome);

// A file name cleaned as above, but a name too long is cut before its extension
// (at most 10 units, no spaces), which stays: players list files by it.
inline constexpr std::size_t kMaxExtensao = 10;
std::string limparArquivo(std::string_view nome);

// The text folded to one case, for comparing names as FAT32 does.
std::u16string dobrarCaixa(std::string_view texto);

// "/PIONEER/USBANLZ/P{xxx}/{xxxxxxxx}" for the analysis number n: bits 12 to 23
// of n as 3 hexadecimal digits, then n as 8 (upper case), the layout players read.
std::string pastaDeAnalise(std::uint32_t n);

}  // namespace zunda::drive
