#pragma once
// What a character becomes for matching: lower case, accents stripped
// (Unicode NFD without the marks U+0300..U+036F).
//
// Thread rules: any thread.

namespace zunda::spotify {

// The ASCII letter or digit (as a char value) the code point stands for; 0 when
// it disappears (a combining mark); -1 for anything else (a separator).
int semAcento(char32_t cp);

}  // namespace zunda::spotify
