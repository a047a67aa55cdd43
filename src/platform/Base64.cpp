#include "platform/Base64.h"

namespace zunda::platform {

namespace {

constexpr std::string_view kPadrao = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::string_view kUrl = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

std::string codificar(std::span<const std::uint8_t> bytes, std::string_view alfabeto, bool preencher) {
    std::string r;
    r.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
        std::uint32_t v = static_cast<std::uint32_t>(bytes[i]) << 16;
        if (n > 1) v |= static_cast<std::uint32_t>(bytes[i + 1]) << 8;
        if (n > 2) v |= bytes[i + 2];
        for (std::size_t k = 0; k <= n; ++k)
            r += alfabeto[(v >> (18 - 6 * k)) & 63];
        if (preencher)
            for (std::size_t k = n; k < 3; ++k)
                r += '=';
    }
    return r;
}

int valor(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

}  // namespace

std::string base64(std::span<const std::uint8_t> bytes) {
    return codificar(bytes, kPadrao, true);
}

std::string base64url(std::span<const std::uint8_t> bytes) {
    return codificar(bytes, kUrl, false);
}

std::optional<std::vector<std::uint8_t>> deBase64(std::string_view texto) {
    if (texto.size() % 4 != 0) return std::nullopt;
    std::vector<std::uint8_t> r;
    r.reserve(texto.size() / 4 * 3);
    for (std::size_t i = 0; i < texto.size(); i += 4) {
        const bool ultimo = i + 4 == texto.size();
        int preenchidos = 0;
        std::uint32_t v = 0;
        for (std::size_t k = 0; k < 4; ++k) {
            const char c = texto[i + k];
            // Padding only at the end of the last group: "xx==" or "xxx=".
            if (c == '=' && ultimo && k >= 2 && (k == 3 || texto[i + 3] == '=')) {
                ++preenchidos;
                v <<= 6;
                continue;
            }
            const int d = valor(c);
            if (d < 0 || preenchidos > 0) return std::nullopt;
            v = (v << 6) | static_cast<std::uint32_t>(d);
        }
        r.push_back(static_cast<std::uint8_t>(v >> 16));
        if (preenchidos < 2) r.push_back(static_cast<std::uint8_t>(v >> 8));
        if (preenchidos < 1) r.push_back(static_cast<std::uint8_t>(v));
    }
    return r;
}

}  // namespace zunda::platform
