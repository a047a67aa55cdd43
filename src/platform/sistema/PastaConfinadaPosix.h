#pragma once
// A folder nothing inside can lead out of: every path below the root is walked
// one name at a time with openat(2) from a handle on the root, each folder
// opened with O_NOFOLLOW, and the last name acted on with the *at calls that do
// not follow a link either. A symbolic link anywhere on the way fails the call
// naming where it stands; it is never followed, so a drive whose folders are
// links to elsewhere cannot make an export read, write or remove anything
// outside the drive. The root itself is opened as named (the user picked it).
//
// Paths not below the root (the music being copied) go to the plain POSIX file
// system. A file is created by removing what stood at its name first, so a
// hard link planted there is never written through.
//
// Thread rules: one thread at a time per instance.

#include <filesystem>
#include <optional>

#include "platform/sistema/SistemaDeArquivosPosix.h"

namespace zunda::platform {

namespace posix {
class Descritor;
}

class PastaConfinadaPosix final : public SistemaDeArquivos {
public:
    explicit PastaConfinadaPosix(const std::filesystem::path& raiz);

    void criarPastas(const std::filesystem::path& pasta) override;
    bool existe(const std::filesystem::path& caminho) override;
    std::uint64_t tamanho(const std::filesystem::path& arquivo) override;
    std::optional<std::int64_t> modificado(const std::filesystem::path& arquivo) override;
    std::unique_ptr<ArquivoDeSaida> criar(const std::filesystem::path& arquivo) override;
    std::unique_ptr<ArquivoDeEntrada> abrir(const std::filesystem::path& arquivo) override;
    void renomear(const std::filesystem::path& de, const std::filesystem::path& para) override;
    void sincronizarPasta(const std::filesystem::path& pasta) override;
    void remover(const std::filesystem::path& arquivo) noexcept override;
    void removerPasta(const std::filesystem::path& pasta) noexcept override;
    std::vector<ItemDaPasta> listar(const std::filesystem::path& pasta) override;
    Volume volume(const std::filesystem::path& pasta) override;
    std::unique_ptr<SistemaDeArquivos> confinadoEm(const std::filesystem::path& raiz) override;
    std::unique_ptr<Trava> travar(const std::filesystem::path& arquivo) override;

private:
    // The path's names below the root; nothing when it is not below it.
    std::optional<std::filesystem::path> dentro(const std::filesystem::path& caminho) const;
    // Opens the folder at `relativo` from the root into `d` (creating what is
    // missing on the way when asked): 0, or the error of the name that failed.
    // A link on the way throws.
    int descer(const std::filesystem::path& relativo, bool criar, posix::Descritor& d) const;
    posix::Descritor pasta(const std::filesystem::path& relativo, bool criar) const;
    [[noreturn]] void recusarLink(const std::filesystem::path& relativo) const;

    std::filesystem::path raiz_;
    SistemaDeArquivosPosix fora_;
};

}  // namespace zunda::platform
