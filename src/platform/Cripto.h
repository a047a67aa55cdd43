#pragma once
// Cryptographic random bytes and SHA-256 for the sign-in's PKCE codes, and
// Ed25519 verification with BLAKE2b-512 for the update packages' signatures.
// The implementation (OpenSSL) lives outside the core.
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
    virtual std::array<std::uint8_t, 64> blake2b512(std::string_view texto) = 0;
    // Whether `assinatura` is the Ed25519 (RFC 8032, pure) signature of `mensagem` by `chave`.
    [[nodiscard]] virtual bool verificarEd25519(std::span<const std::uint8_t, 32> chave,
                                                std::span<const std::uint8_t, 64> assinatura,
                                                std::string_view mensagem) = 0;
};

}  // namespace zunda::platform
