#include "drive/StringDS.h"

#include <algorithm>

#include "drive/Utf16.h"

namespace zunda::drive {

namespace {

void anexarUtf16(Bytes& b, std::u16string_view unidades) {
    const auto total = static_cast<std::uint16_t>(std::min<std::size_t>(0xFFFF, 4 + 2 * unidades.size()));
    anexarU8(b, kStringUtf16);
    anexarU16LE(b, total);
    anexarU8(b, 0);
    for (std::size_t i = 0; 4 + 2 * (i + 1) <= total; ++i)
        anexarU16LE(b, unidades[i]);
}

}  // namespace

void anexarStrDS(Bytes& b, std::string_view texto) {
    if (!soAscii(texto)) {
        anexarUtf16(b, paraUtf16(texto));
        return;
    }
    if (texto.size() <= kMaxAsciiCurta) {
        anexarU8(b, static_cast<std::uint8_t>((texto.size() + 1) * 2 + 1));
    } else {
        const std::size_t n = std::min<std::size_t>(texto.size(), 0xFFFF - 4);
        texto = texto.substr(0, n);
        anexarU8(b, kStringLonga);
        anexarU16LE(b, static_cast<std::uint16_t>(4 + n));
        anexarU8(b, 0);
    }
    b.insert(b.end(), texto.begin(), texto.end());
}

Bytes strDS(std::string_view texto) {
    Bytes b;
    anexarStrDS(b, texto);
    return b;
}

Bytes strColuna(std::string_view nome) {
    std::u16string u = u"\uFFFA" + paraUtf16(nome) + u"\uFFFB";
    Bytes b;
    anexarUtf16(b, u);
    return b;
}

std::optional<std::size_t> tamanhoDaStrDS(std::span<const std::uint8_t> d, std::size_t o) {
    if (o >= d.size()) return std::nullopt;
    const std::uint8_t tipo = d[o];
    if (tipo & 1) {
        if (tipo < 3 || o + tipo / 2 > d.size()) return std::nullopt;
        return std::size_t{tipo} / 2;
    }
    if ((tipo != kStringLonga && tipo != kStringUtf16) || o + 4 > d.size()) return std::nullopt;
    const std::size_t total = lerU16LE(&d[o + 1]);
    if (total < 4 || o + total > d.size()) return std::nullopt;
    return total;
}

std::string lerStrDS(std::span<const std::uint8_t> d, std::size_t o) {
    if (o >= d.size()) return {};
    const std::uint8_t tipo = d[o];
    std::string texto;
    if (tipo & 1) {
        if (tipo < 3) return {};
        const std::size_t n = tipo / 2 - 1;
        if (o + 1 + n > d.size()) return {};
        for (std::size_t i = 0; i < n; ++i)
            anexarUtf8(texto, d[o + 1 + i]);
        return texto;
    }
    if (tipo != kStringLonga && tipo != kStringUtf16) return {};
    if (o + 4 > d.size()) return {};
    const std::size_t total = lerU16LE(&d[o + 1]);
    if (total < 4 || o + total > d.size()) return {};
    if (tipo == kStringLonga) {
        for (std::size_t i = o + 4; i < o + total; ++i)
            anexarUtf8(texto, d[i]);
        return texto;
    }
    std::u16string u;
    for (std::size_t i = o + 4; i + 2 <= o + total; i += 2) {
        const char16_t c = lerU16LE(&d[i]);
        if (c != 0xFFFA && c != 0xFFFB) u += c;
    }
    return deUtf16(u);
}

}  // namespace zunda::drive
