#include "drive/Utf16.h"

#include "platform/Texto.h"

namespace zunda::drive {

using platform::proximoCodigoUtf8;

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
        const char32_t c = proximoCodigoUtf8(utf8, i);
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
            anexarUtf8(saida, platform::kSubstitutoUtf8);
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
