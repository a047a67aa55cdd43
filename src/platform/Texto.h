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

// Without the ASCII blanks (space, tab, CR, LF) at both ends.
inline std::string aparado(std::string_view s) {
    const auto branco = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!s.empty() && branco(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && branco(s.back()))
        s.remove_suffix(1);
    return std::string(s);
}

inline constexpr char32_t kSubstitutoUtf8 = 0xFFFD;

// Decodes the UTF-8 code point at `i` and advances `i` past it; malformed sequences give U+FFFD
// and consume one byte, so decoding always makes progress.
inline char32_t proximoCodigoUtf8(std::string_view s, std::size_t& i) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80) {
        ++i;
        return b0;
    }
    int extra = 0;
    char32_t c = 0;
    char32_t minimo = 0;
    if ((b0 & 0xE0) == 0xC0) {
        extra = 1, c = b0 & 0x1F, minimo = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        extra = 2, c = b0 & 0x0F, minimo = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        extra = 3, c = b0 & 0x07, minimo = 0x10000;
    } else {
        ++i;
        return kSubstitutoUtf8;
    }
    if (i + extra >= s.size()) {
        ++i;
        return kSubstitutoUtf8;
    }
    for (int k = 1; k <= extra; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80) {
            ++i;
            return kSubstitutoUtf8;
        }
        c = (c << 6) | (b & 0x3F);
    }
    if (c < minimo || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        ++i;
        return kSubstitutoUtf8;
    }
    i += extra + 1;
    return c;
}

// Artist and title from a music file's name: the program's one rule, used by
// the decks (parseName) and the collection's import. The base name (without
// its last extension) is split at hyphens with blanks on both sides; the
// artist is the first part and the title the rest joined with " - ", so the
// version stays in the title: "Artist - Title - Extended Mix.mp3" gives
// "Artist" and "Title - Extended Mix" (a DJ tells an extended mix from a radio
// edit by it). Without such a hyphen the artist is empty. Both trimmed.
struct ArtistaETitulo {
    std::string artista;
    std::string titulo;
};

inline ArtistaETitulo artistaETituloDoArquivo(std::string_view nome) {
    if (const auto ponto = nome.rfind('.'); ponto != std::string_view::npos) nome = nome.substr(0, ponto);
    const auto branco = [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
    };
    const auto apara = [&](std::string_view s) {
        while (!s.empty() && branco(s.front()))
            s.remove_prefix(1);
        while (!s.empty() && branco(s.back()))
            s.remove_suffix(1);
        return s;
    };
    // Parts at each hyphen that has blanks right before and right after it.
    std::string artista;
    std::string titulo;
    bool dividiu = false;
    std::size_t inicio = 0;
    for (std::size_t i = 1; i + 1 < nome.size(); ++i) {
        if (nome[i] != '-' || !branco(nome[i - 1]) || !branco(nome[i + 1])) continue;
        const std::string_view parte = apara(nome.substr(inicio, i - inicio));
        if (!dividiu) {
            artista = std::string(parte);
            dividiu = true;
        } else {
            titulo += std::string(parte) + " - ";
        }
        inicio = i + 1;
    }
    if (!dividiu) return {{}, std::string(apara(nome))};
    titulo += std::string(apara(nome.substr(inicio)));
    return {std::move(artista), std::string(apara(titulo))};
}

}  // namespace zunda::platform
