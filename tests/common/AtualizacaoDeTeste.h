#pragma once
// What the self-update tests need and the maker has in real life: an Ed25519
// key pair made here with OpenSSL (never a committed secret), its public key
// and signatures in minisign's files, packages laid out as the self-updatable
// archive, and an installation of that layout on disk.

#include <archive.h>
#include <archive_entry.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/Base64.h"

namespace zunda::testing {

class ChavesDeTeste {
public:
    ChavesDeTeste() {
        EVP_PKEY_CTX* c = EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr);
        EVP_PKEY* k = nullptr;
        if (!c || EVP_PKEY_keygen_init(c) != 1 || EVP_PKEY_keygen(c, &k) != 1) throw std::runtime_error("keygen");
        EVP_PKEY_CTX_free(c);
        chave_.reset(k);
        std::size_t n = publica_.size();
        EVP_PKEY_get_raw_public_key(k, publica_.data(), &n);
        RAND_bytes(id_.data(), static_cast<int>(id_.size()));
    }

    // The setting's text: base64 of the two-line public key file.
    std::string publica() const {
        std::vector<std::uint8_t> linha{'E', 'd'};
        linha.insert(linha.end(), id_.begin(), id_.end());
        linha.insert(linha.end(), publica_.begin(), publica_.end());
        const std::string arquivo =
            "untrusted comment: minisign public key " + idEmHex() + "\n" + platform::base64(linha) + "\n";
        return platform::base64(std::span(reinterpret_cast<const std::uint8_t*>(arquivo.data()), arquivo.size()));
    }

    // The manifest's text: base64 of the signature file. `resumo`: over the
    // BLAKE2b-512 digest ("ED"); `confiavel`: adds the trusted comment and its signature.
    std::string assinar(const std::string& pacote, bool resumo = true,
                        const std::optional<std::string>& confiavel = std::nullopt) const {
        std::string mensagem = pacote;
        if (resumo) {
            std::array<std::uint8_t, 64> d{};
            unsigned n = 0;
            EVP_Digest(pacote.data(), pacote.size(), d.data(), &n, EVP_blake2b512(), nullptr);
            mensagem.assign(reinterpret_cast<const char*>(d.data()), d.size());
        }
        const auto sig = assinarBytes(mensagem);
        std::vector<std::uint8_t> linha{'E', static_cast<std::uint8_t>(resumo ? 'D' : 'd')};
        linha.insert(linha.end(), id_.begin(), id_.end());
        linha.insert(linha.end(), sig.begin(), sig.end());
        std::string arquivo = "untrusted comment: assinatura de teste\n" + platform::base64(linha) + "\n";
        if (confiavel) {
            const auto global = assinarBytes(std::string(sig.begin(), sig.end()) + *confiavel);
            arquivo += "trusted comment: " + *confiavel + "\n" + platform::base64(global) + "\n";
        }
        return platform::base64(std::span(reinterpret_cast<const std::uint8_t*>(arquivo.data()), arquivo.size()));
    }

    const std::array<std::uint8_t, 8>& id() const { return id_; }
    // Another pair that claims this pair's key id (a forger who copied the id).
    void usarId(const std::array<std::uint8_t, 8>& id) { id_ = id; }

private:
    std::array<std::uint8_t, 64> assinarBytes(const std::string& m) const {
        std::array<std::uint8_t, 64> s{};
        std::size_t n = s.size();
        EVP_MD_CTX* c = EVP_MD_CTX_new();
        EVP_DigestSignInit(c, nullptr, nullptr, nullptr, chave_.get());
        EVP_DigestSign(c, s.data(), &n, reinterpret_cast<const unsigned char*>(m.data()), m.size());
        EVP_MD_CTX_free(c);
        return s;
    }
    std::string idEmHex() const {
        static const char* const kHex = "0123456789ABCDEF";
        std::string r;
        for (auto it = id_.rbegin(); it != id_.rend(); ++it) {
            r += kHex[*it >> 4];
            r += kHex[*it & 15];
        }
        return r;
    }

    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> chave_{nullptr, &EVP_PKEY_free};
    std::array<std::uint8_t, 32> publica_{};
    std::array<std::uint8_t, 8> id_{};
};

// A signature file (base64, as the manifest carries it) with bits of one byte
// of its signature line flipped: byte 1 is the algorithm's, 10 on the signature's.
inline std::string assinaturaAlterada(const std::string& arquivoEmBase64, std::size_t indice,
                                      std::uint8_t mascara = 0x01) {
    const auto bruto = platform::deBase64(arquivoEmBase64);
    std::string t(bruto->begin(), bruto->end());
    const auto inicio = t.find('\n') + 1;
    const auto fim = t.find('\n', inicio);
    auto bytes = *platform::deBase64(t.substr(inicio, fim - inicio));
    bytes[indice] ^= mascara;
    t = t.substr(0, inicio) + platform::base64(bytes) + t.substr(fim);
    return platform::base64(std::span(reinterpret_cast<const std::uint8_t*>(t.data()), t.size()));
}

// One entry of a test archive: a file (with its content), a folder, or a symbolic link.
struct EntradaDeTeste {
    std::string caminho;
    std::string conteudo;
    int modo = 0644;
    enum class Tipo { arquivo, pasta, link } tipo = Tipo::arquivo;
};

// A .tar.gz of the entries, in order.
inline std::string tarGz(const std::vector<EntradaDeTeste>& entradas) {
    std::string saida;
    archive* a = archive_write_new();
    archive_write_add_filter_gzip(a);
    archive_write_set_format_pax_restricted(a);
    archive_write_set_bytes_in_last_block(a, 1);  // no zero padding after the gzip stream
    archive_write_open(
        a, &saida, nullptr,
        [](archive*, void* s, const void* b, std::size_t n) -> la_ssize_t {
            static_cast<std::string*>(s)->append(static_cast<const char*>(b), n);
            return static_cast<la_ssize_t>(n);
        },
        nullptr);
    for (const auto& e : entradas) {
        archive_entry* x = archive_entry_new();
        archive_entry_set_pathname(x, e.caminho.c_str());
        if (e.tipo == EntradaDeTeste::Tipo::pasta) {
            archive_entry_set_filetype(x, AE_IFDIR);
            archive_entry_set_perm(x, 0755);
        } else if (e.tipo == EntradaDeTeste::Tipo::link) {
            archive_entry_set_filetype(x, AE_IFLNK);
            archive_entry_set_perm(x, 0777);
            archive_entry_set_symlink(x, e.conteudo.c_str());
        } else {
            archive_entry_set_filetype(x, AE_IFREG);
            archive_entry_set_perm(x, static_cast<mode_t>(e.modo));
            archive_entry_set_size(x, static_cast<la_int64_t>(e.conteudo.size()));
        }
        archive_write_header(a, x);
        if (e.tipo == EntradaDeTeste::Tipo::arquivo) archive_write_data(a, e.conteudo.data(), e.conteudo.size());
        archive_entry_free(x);
    }
    archive_write_close(a);
    archive_write_free(a);
    return saida;
}

// The program a test package carries: prints its version.
inline std::string programaDeTeste(const std::string& versao) {
    return "#!/bin/sh\necho " + versao + "\n";
}

// A package in the self-updatable archive's layout; `descricao` replaces pacote.json's text.
inline std::vector<EntradaDeTeste> entradasDoPacote(const std::string& versao, const std::string& plataforma,
                                                    std::optional<std::string> descricao = std::nullopt) {
    const std::string topo = "zunda-dj-" + versao + "-" + plataforma;
    const std::string v = topo + "/versoes/" + versao;
    if (!descricao)
        descricao = R"({"produto": "zunda-dj", "versao": ")" + versao + R"(", "plataforma": ")" + plataforma + "\"}";
    return {
        {topo, "", 0755, EntradaDeTeste::Tipo::pasta},
        {topo + "/zunda-dj", "#!/bin/sh\nexec \"$(dirname \"$0\")/atual/bin/zunda-dj\" \"$@\"\n", 0755},
        {topo + "/atual", "versoes/" + versao, 0777, EntradaDeTeste::Tipo::link},
        {v + "/bin/zunda-dj", programaDeTeste(versao), 0755},
        {v + "/bin/zunda-cli", programaDeTeste(versao), 0755},
        {v + "/share/zunda-dj/pacote.json", *descricao},
        {v + "/share/applications/br.com.zunda.ZundaDJ.desktop", "[Desktop Entry]\n"},
    };
}

inline std::string pacoteDeTeste(const std::string& versao, const std::string& plataforma) {
    return tarGz(entradasDoPacote(versao, plataforma));
}

// An installation of version `versao` under `raiz`, as a first install leaves it.
inline void instalarLayout(const std::filesystem::path& raiz, const std::string& versao) {
    namespace fs = std::filesystem;
    const fs::path v = raiz / "versoes" / versao;
    fs::create_directories(v / "bin");
    fs::create_directories(v / "share" / "zunda-dj");
    std::ofstream(v / "bin" / "zunda-dj") << programaDeTeste(versao);
    fs::permissions(v / "bin" / "zunda-dj", fs::perms(0755));
    std::ofstream(raiz / "zunda-dj") << "#!/bin/sh\n";
    fs::create_symlink(fs::path("versoes") / versao, raiz / "atual");
}

// Every path under `raiz` with its kind, size and link target: "nothing changed on disk".
inline std::map<std::string, std::string> retrato(const std::filesystem::path& raiz) {
    namespace fs = std::filesystem;
    std::map<std::string, std::string> r;
    for (auto it = fs::recursive_directory_iterator(raiz); it != fs::recursive_directory_iterator(); ++it) {
        const auto rel = fs::relative(it->path(), raiz).string();
        if (it->is_symlink()) {
            r[rel] = "-> " + fs::read_symlink(it->path()).string();
        } else if (it->is_regular_file()) {
            std::ifstream f(it->path(), std::ios::binary);
            r[rel] = std::string(std::istreambuf_iterator<char>(f), {});
        } else {
            r[rel] = "/";
        }
    }
    return r;
}

}  // namespace zunda::testing
