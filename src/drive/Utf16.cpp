#include "drive/Utf16.h"

namespace zunda::drive {

namespace {

constexpr char32_t kSubstituto = 0xFFFD;

// Decodes one code point at `i` and advances it; malformed sequences give U+FFFD
// and consume one byte, so decoding always makes progress.
char32_t proximo(std::string_view s, std::size_t& i) {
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
        return kSubstituto;
    }
    if (i + extra >= s.size()) {
        ++i;
        return kSubstituto;
    }
    for (int k = 1; k <= extra; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80) {
            ++i;
            return kSubstituto;
        }
        c = (c << 6) | (b & 0x3F);
    }
    if (c < minimo || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        ++i;
        return kSubstituto;
    }
    i += extra + 1;
    return c;
}

}  // namespace

void anexarUtf8(std::string& s, char32_t c) {
    if (c < 0x80) {
        s += static_cast<char>(c);
    } else if (c < 0x800) {
        s += static_cast<char>(0xC0 | (c >> 6));
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        s += static_cast<char>(0xE0 | (c >> 12));
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        s += static_cast<char>(0xF0 | (c >> 18));
        s += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::u16string paraUtf16(std::string_view utf8) {
    std::u16string saida;
    saida.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        const char32_t c = proximo(utf8, i);
        if (c >= 0x10000) {
            saida += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
            saida += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            saida += static_cast<char16_t>(c);
        }
    }
    return saida;
}

std::string deUtf16(std::u16string_view u) {
    std::string saida;
    saida.reserve(u.size());
    for (std::size_t i = 0; i < u.size(); ++i) {
        const char16_t a = u[i];
        if (a >= 0xD800 && a <= 0xDBFF && i + 1 < u.size() && u[i + 1] >= 0xDC00 && u[i + 1] <= 0xDFFF) {
            anexarUtf8(saida, 0x10000 + ((static_cast<char32_t>(a) - 0xD800) << 10) + (u[i + 1] - 0xDC00));
            ++i;
        } else if (a >= 0xD800 && a <= 0xDFFF) {
            anexarUtf8(saida, kSubstituto);
        } else {
            anexarUtf8(saida, a);
        }
    }
    return saida;
}

bool soAscii(std::string_view texto) {
    for (char c : texto) {
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    }
    return true;
}

std::string cortarUtf16(std::string_view utf8, std::size_t maximo) {
    std::u16string u = paraUtf16(utf8);
    if (u.size() <= maximo) return deUtf16(u);
    std::size_t corte = maximo;
    // A high surrogate as the last kept unit would leave half a character.
    if (corte > 0 && u[corte - 1] >= 0xD800 && u[corte - 1] <= 0xDBFF) --corte;
    u.resize(corte);
    return deUtf16(u);
}

}  // namespace zunda::drive
