#include "platform/openssl/CriptoOpenSsl.h"

#include <openssl/rand.h>
#include <openssl/sha.h>

#include <climits>

namespace zunda::platform {

bool CriptoOpenSsl::aleatorios(std::span<std::uint8_t> destino) {
    if (destino.size() > static_cast<std::size_t>(INT_MAX)) return false;
    return RAND_bytes(destino.data(), static_cast<int>(destino.size())) == 1;
}

std::array<std::uint8_t, 32> CriptoOpenSsl::sha256(std::string_view texto) {
    std::array<std::uint8_t, 32> r{};
    SHA256(reinterpret_cast<const unsigned char*>(texto.data()), texto.size(), r.data());
    return r;
}

}  // namespace zunda::platform
