#pragma once
// UTF-8 (the program's text) to and from UTF-16 code units (what the drive
// formats store). Invalid input never throws: a bad UTF-8 sequence or a lone
// surrogate becomes U+FFFD, so any text can be written and read back as text.
//
// Thread rules: any thread (pure functions).

#include <cstdint>
#include <string>
#include <string_view>

namespace zunda::drive {

std::u16string paraUtf16(std::string_view utf8);
std::string deUtf16(std::u16string_view unidades);

// Appends one code point as UTF-8.
void anexarUtf8(std::string& s, char32_t c);

// True when every byte is 0x00 to 0x7F.
bool soAscii(std::string_view texto);

// The first `maximo` UTF-16 units of the text, never splitting a surrogate pair.
std::string cortarUtf16(std::string_view utf8, std::size_t maximo);

}  // namespace zunda::drive
