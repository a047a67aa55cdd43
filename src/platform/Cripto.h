#pragma once
// Cryptographic random bytes and SHA-256, for the sign-in's PKCE codes. The
// implementation (OpenSSL) lives outside the core.
//
// Thread rules: any thread.

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace zunda::platform {

class Cripto {
public:
    virtual ~Cripto() = default;
    // Fills `destino` from the system's cryptographic generator; false when it could not.
    [[nodiscard]] virtual bool aleatorios(std::span<std::uint8_t> destino) = 0;
    virtual std::array<std::uint8_t, 32> sha256(std::string_view texto) = 0;
};

}  // namespace zunda::platform
