#pragma once
// The release manifest and the package's own description.
//
// The manifest: {servidor}/dj-app/latest.json, fetched over HTTPS, UTF-8 JSON.
// Its field names are those of the common static updater manifest, so one
// file on the server can serve other builds of the program too:
//
//   {
//     "version": "0.2.0",                        newest release (Versao.h)
//     "notes": "Correções no pendrive.",         optional, plain text
//     "pub_date": "2025-06-01T12:00:00Z",        optional, RFC 3339
//     "platforms": {
//       "linux-x86_64": {                        plataformaDestePrograma()
//         "url": "https://…/zunda-dj-0.2.0-linux-x86_64.tar.gz",
//         "signature": "dW50cnVzdGVk…"           base64 of the package's signature
//       }                                        file (Assinatura.h)
//     }
//   }
//
// Unknown fields are ignored. The manifest is not signed: it only says where
// to look. What is installed is decided by the package itself, whose bytes the
// signature covers.
//
// The package: the same .tar.gz a first install unpacks (the self-updatable
// archive), one top folder holding
//
//   <top>/zunda-dj                              the launcher
//   <top>/atual -> versoes/<versão>
//   <top>/versoes/<versão>/bin/zunda-dj, bin/zunda-cli, share/…
//   <top>/versoes/<versão>/share/zunda-dj/pacote.json
//
// and pacote.json describes it, inside the signed bytes:
//
//   {"produto": "zunda-dj", "versao": "0.2.0", "plataforma": "linux-x86_64"}
//
// An update installs only the folder versoes/<versão>/ (Instalacao.h).
//
// Thread rules: any thread.

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace zunda::atualizacao {

inline constexpr const char* kCaminhoDoManifesto = "/dj-app/latest.json";
inline constexpr const char* kProduto = "zunda-dj";

struct PacoteNoManifesto {
    std::string url;
    std::string assinatura;  // base64 text, as in the manifest
};

struct Manifesto {
    std::string versao;
    std::string notas;
    std::map<std::string, PacoteNoManifesto> plataformas;
};

// Nothing when the text is not a manifest with a readable version.
std::optional<Manifesto> lerManifesto(std::string_view json);

struct DescricaoDoPacote {
    std::string produto;
    std::string versao;
    std::string plataforma;
};

// Nothing unless all three fields are there as text.
std::optional<DescricaoDoPacote> lerDescricaoDoPacote(std::string_view json);

// "linux-x86_64", "linux-aarch64", "darwin-x86_64", "darwin-aarch64", …: the
// system and processor this program was built for.
std::string plataformaDestePrograma();

}  // namespace zunda::atualizacao
