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

// ASCII upper case: position names typed in any case ("cd", "Phono").
inline std::string maiusculas(std::string_view s) {
    std::string r(s);
    for (char& c : r)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return r;
}

}  // namespace zunda::platform
