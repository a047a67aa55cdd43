#include "platform/openssl/CriptoOpenSsl.h"

#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <climits>
#include <memory>

namespace zunda::platform {

namespace {

const unsigned char* bytesDe(std::string_view texto) {
    static const unsigned char kVazio = 0;
    return texto.empty() ? &kVazio : reinterpret_cast<const unsigned char*>(texto.data());
}

}  // namespace

bool CriptoOpenSsl::aleatorios(std::span<std::uint8_t> destino) {
    if (destino.size() > static_cast<std::size_t>(INT_MAX)) return false;
    return RAND_bytes(destino.data(), static_cast<int>(destino.size())) == 1;
}

std::array<std::uint8_t, 32> CriptoOpenSsl::sha256(std::string_view texto) {
    std::array<std::uint8_t, 32> r{};
    SHA256(bytesDe(texto), texto.size(), r.data());
    return r;
}

std::array<std::uint8_t, 64> CriptoOpenSsl::blake2b512(std::string_view texto) {
    std::array<std::uint8_t, 64> r{};
    unsigned int n = 0;
    if (EVP_Digest(bytesDe(texto), texto.size(), r.data(), &n, EVP_blake2b512(), nullptr) != 1 || n != r.size())
        r.fill(0);  // only if OpenSSL lacks the digest; no signature verifies over it
    return r;
}

bool CriptoOpenSsl::verificarEd25519(std::span<const std::uint8_t, 32> chave,
                                     std::span<const std::uint8_t, 64> assinatura, std::string_view mensagem) {
    const std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> k(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, chave.data(), chave.size()), &EVP_PKEY_free);
    const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> c(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    if (!k || !c) return false;
    // Ed25519 takes no separate digest: the whole message goes in one call.
    if (EVP_DigestVerifyInit(c.get(), nullptr, nullptr, nullptr, k.get()) != 1) return false;
    return EVP_DigestVerify(c.get(), assinatura.data(), assinatura.size(), bytesDe(mensagem), mensagem.size()) == 1;
}

}  // namespace zunda::platform
