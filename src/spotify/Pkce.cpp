#include "spotify/Pkce.h"

#include <array>

#include "platform/Base64.h"

namespace zunda::spotify {

std::string desafioDe(platform::Cripto& cripto, std::string_view verificador) {
    const auto resumo = cripto.sha256(verificador);
    return platform::base64url(resumo);
}

std::optional<Pkce> gerarPkce(platform::Cripto& cripto) {
    std::array<std::uint8_t, 48> v{};
    std::array<std::uint8_t, 12> e{};
    if (!cripto.aleatorios(v) || !cripto.aleatorios(e)) return std::nullopt;
    Pkce p;
    p.verificador = platform::base64url(v);
    p.desafio = desafioDe(cripto, p.verificador);
    p.estado = platform::base64url(e);
    return p;
}

}  // namespace zunda::spotify
