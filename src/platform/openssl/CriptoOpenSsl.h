#pragma once
// Random bytes and SHA-256 from OpenSSL. Thread rules: any thread.

#include "platform/Cripto.h"

namespace zunda::platform {

class CriptoOpenSsl final : public Cripto {
public:
    [[nodiscard]] bool aleatorios(std::span<std::uint8_t> destino) override;
    std::array<std::uint8_t, 32> sha256(std::string_view texto) override;
};

}  // namespace zunda::platform
