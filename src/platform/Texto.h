#pragma once
// Small text helpers shared by the layers. Any thread.

#include <string>
#include <string_view>

namespace zunda::platform {

// ASCII lower case: ids, jack names and file extensions, never shown text.
inline std::string minusculas(std::string_view s) {
    std::string r(s);
    for (char& c : r)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return r;
}

// Without the ASCII blanks (space, tab, CR, LF) at both ends.
inline std::string aparado(std::string_view s) {
    const auto branco = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!s.empty() && branco(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && branco(s.back()))
        s.remove_suffix(1);
    return std::string(s);
}

}  // namespace zunda::platform
