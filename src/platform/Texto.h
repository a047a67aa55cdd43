#pragma once
// Small text helpers shared by the layers: ASCII case folding for ids, jack
// names, port names and file extensions, never for shown text. Locale-free on
// purpose: the program's locale (set by the window toolkit) must not change
// how a file name or a mapping is read. Any thread.

#include <string>
#include <string_view>

namespace zunda::platform {

inline char minuscula(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

inline char maiuscula(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

inline std::string minusculas(std::string_view s) {
    std::string r(s);
    for (char& c : r)
        c = minuscula(c);
    return r;
}

inline std::string maiusculas(std::string_view s) {
    std::string r(s);
    for (char& c : r)
        c = maiuscula(c);
    return r;
}

// Whether `nome` ends with `fim`, ignoring ASCII case.
inline bool terminaComSemCaixa(std::string_view nome, std::string_view fim) {
    if (nome.size() < fim.size()) return false;
    const std::string_view cauda = nome.substr(nome.size() - fim.size());
    for (std::size_t i = 0; i < fim.size(); ++i)
        if (minuscula(cauda[i]) != minuscula(fim[i])) return false;
    return true;
}

}  // namespace zunda::platform
