#pragma once
// The maker's key and the packages' signatures, in minisign's formats, so the
// maker signs releases with that standard tool (Debian package "minisign"):
//
// Public key file, two lines:
//   untrusted comment: minisign public key 4D3C2B1A5F8D8D5D
//   RWRd…   base64 of "Ed" || key id (8 bytes) || Ed25519 public key (32 bytes)
// The setting holds the whole file in base64: 152 characters.
//
// Signature file, two lines:
//   untrusted comment: <anything>
//   RUR…    base64 of algorithm (2 bytes) || key id (8) || Ed25519 signature (64)
// where the algorithm "Ed" signs the package's bytes and "ED" their BLAKE2b-512
// digest (what minisign makes by default). minisign adds two more lines, which
// are checked when present:
//   trusted comment: <text>
//   base64 of the Ed25519 signature of (signature (64) || <text>)
// The manifest carries the whole file in base64.
//
// Thread rules: any thread.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Cripto.h"

namespace zunda::atualizacao {

struct ChavePublica {
    std::array<std::uint8_t, 8> id{};
    std::array<std::uint8_t, 32> chave{};
};

struct Assinatura {
    bool resumo = false;  // "ED": made over the BLAKE2b-512 digest
    std::array<std::uint8_t, 8> idDaChave{};
    std::array<std::uint8_t, 64> assinatura{};
    std::optional<std::string> comentarioConfiavel;
    std::array<std::uint8_t, 64> assinaturaGlobal{};
};

// From the base64 of the whole file; nothing when it is not one.
std::optional<ChavePublica> lerChavePublica(std::string_view base64DoArquivo);
std::optional<Assinatura> lerAssinatura(std::string_view base64DoArquivo);

// Empty when `assinatura` is `chave`'s signature of `pacote`; otherwise why not, in Portuguese.
std::string verificar(platform::Cripto& cripto, const ChavePublica& chave, const Assinatura& assinatura,
                      std::string_view pacote);

}  // namespace zunda::atualizacao
