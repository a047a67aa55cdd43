#include "spotify/Pkce.h"

#include <array>

namespace zunda::spotify {

std::string base64url(std::span<const std::uint8_t> bytes) {
    static const char* const kAlfabeto = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::string r;
    r.reserve((bytes.size() * 4 + 2) / 3);
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const std::uint32_t v = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
        for (int s = 18; s >= 0; s -= 6)
            r += kAlfabeto[(v >> s) & 63];
    }
    const std::size_t resto = bytes.size() - i;
    if (resto == 1) {
        const std::uint32_t v = bytes[i] << 16;
        r += kAlfabeto[(v >> 18) & 63];
        r += kAlfabeto[(v >> 12) & 63];
    } else if (resto == 2) {
        const std::uint32_t v = (bytes[i] << 16) | (bytes[i + 1] << 8);
        r += kAlfabeto[(v >> 18) & 63];
        r += kAlfabeto[(v >> 12) & 63];
        r += kAlfabeto[(v >> 6) & 63];
    }
    return r;
}

std::string desafioDe(platform::Cripto& cripto, std::string_view verificador) {
    const auto resumo = cripto.sha256(verificador);
    return base64url(resumo);
}

std::optional<Pkce> gerarPkce(platform::Cripto& cripto) {
    std::array<std::uint8_t, 48> v{};
    std::array<std::uint8_t, 12> e{};
    if (!cripto.aleatorios(v) || !cripto.aleatorios(e)) return std::nullopt;
    Pkce p;
    p.verificador = base64url(v);
    p.desafio = desafioDe(cripto, p.verificador);
    p.estado = base64url(e);
    return p;
}

}  // namespace zunda::spotify
