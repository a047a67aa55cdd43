#pragma once
// Random bytes, SHA-256, BLAKE2b-512 and Ed25519 verification from OpenSSL.
// Thread rules: any thread.

#include "platform/Cripto.h"

namespace zunda::platform {

class CriptoOpenSsl final : public Cripto {
public:
    [[nodiscard]] bool aleatorios(std::span<std::uint8_t> destino) override;
    std::array<std::uint8_t, 32> sha256(std::string_view texto) override;
    std::array<std::uint8_t, 64> blake2b512(std::string_view texto) override;
    [[nodiscard]] bool verificarEd25519(std::span<const std::uint8_t, 32> chave,
                                        std::span<const std::uint8_t, 64> assinatura,
                                        std::string_view mensagem) override;
};

}  // namespace zunda::platform
