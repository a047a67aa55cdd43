#pragma once
// The codes of an OAuth 2.0 sign-in with PKCE (S256): a verifier kept here, its
// challenge sent to the browser, and a state that must come back unchanged.
//
// Thread rules: any thread.

#include <optional>
#include <string>
#include <string_view>

#include "platform/Cripto.h"

namespace zunda::spotify {

struct Pkce {
    std::string verificador;  // 64 characters from 48 random bytes
    std::string desafio;      // base64url of the verifier's SHA-256
    std::string estado;       // 16 characters from 12 random bytes
};

// Nothing when the random generator fails.
std::optional<Pkce> gerarPkce(platform::Cripto& cripto);
std::string desafioDe(platform::Cripto& cripto, std::string_view verificador);

}  // namespace zunda::spotify
