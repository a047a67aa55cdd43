#pragma once
// Writes files under the folder the user picked as the drive, and reads them
// back. Paths are given from the drive's root ("/PIONEER/rekordbox/export.pdb").
//
// The drive is a jail: every path is walked from its root without following a
// symbolic link (SistemaDeArquivos::confinadoEm), so a drive whose folders or
// files are links to elsewhere makes the call fail, naming the link, instead
// of reading, writing or removing anything outside the drive.
//
// Crash safety: every file goes to a temporary name in its own folder, is
// flushed to the device, then renamed over its final name, and the folder is
// flushed; a folder it creates is flushed into the one above it. A yanked
// drive or a full disk therefore leaves either the old file or the new one,
// never half of one. Before export.pdb is replaced, the one already
// there is copied (the same safe way) to "export.pdb.antes-zundadj-{seconds}"
// beside it; an existing backup of that name is never replaced.
//
// Thread rules: one thread at a time (the export's worker).

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "drive/Bytes.h"
#include "platform/SistemaDeArquivos.h"

namespace zunda::drive {

// `raiz` joined with `caminho` without its leading slashes, or nothing when the
// path could leave the drive or confuse a file system: a component "." or "..",
// an absolute remainder, a backslash or a NUL. "Intro..mp3" is an ordinary name.
std::optional<std::filesystem::path> comporCaminho(const std::filesystem::path& raiz, std::string_view caminho);

// The backup's name for a time in seconds since 1970 (negative counts as 0).
std::string nomeDaCopiaDeSeguranca(std::int64_t segundos);
inline constexpr std::string_view kPrefixoDaCopia = "export.pdb.antes-zundadj-";
// The prefix of a file being written; a kill can leave one behind.
inline constexpr std::string_view kPrefixoTemporario = ".zunda-tmp-";

// Checks a file from its first bytes and its size before it is read whole;
// throws with the reason it refuses.
using Conferir = std::function<void(std::span<const std::uint8_t> inicio, std::uint64_t tamanho)>;
// The whole file, once `conferir` (when given) accepted its first 4 KiB and its
// size; never more than the size measured first. Throws platform::ErroDeArquivo,
// or what `conferir` threw.
Bytes lerConferido(platform::SistemaDeArquivos& fs, const std::filesystem::path& arquivo, const Conferir& conferir);

class GravadorDePendrive {
public:
    using Relogio = std::function<std::int64_t()>;  // seconds since 1970, UTC

    GravadorDePendrive(platform::SistemaDeArquivos& fs, std::filesystem::path raiz, Relogio agora);

    // Writes the bytes at `caminho`, creating its folders below the drive's folder,
    // which must exist. Throws platform::ErroDeArquivo with "caminho inválido", a missing
    // drive folder, or the system's description of the failure.
    void gravar(std::string_view caminho, std::span<const std::uint8_t> bytes);
    // The same, streaming the content from `origem` in small blocks; fails when the
    // source does not hold exactly `tamanho` bytes (it changed since it was measured).
    void copiar(std::string_view caminho, const std::filesystem::path& origem, std::uint64_t tamanho);
    // The whole file at `caminho`, checked first by `conferir` when given.
    Bytes ler(std::string_view caminho, const Conferir& conferir = {});

    // Anything at `caminho` (a file or a folder).
    bool existe(std::string_view caminho);
    // The size of the file at `caminho`; throws platform::ErroDeArquivo for a
    // folder or nothing.
    std::uint64_t tamanho(std::string_view caminho);
    // The fingerprint (ImpressaoDigital.h) of the file at `caminho`.
    std::uint64_t impressao(std::string_view caminho, std::uint64_t tamanho);
    // Whether the file at `caminho` holds exactly the `tamanho` bytes of `origem`,
    // every one of them compared.
    bool igualA(std::string_view caminho, const std::filesystem::path& origem, std::uint64_t tamanho);
    // When the file at `caminho` was last written (ns since 1970), when known.
    std::optional<std::int64_t> modificado(std::string_view caminho);
    // The folder's entries; nothing when it does not exist.
    std::vector<platform::ItemDaPasta> listar(std::string_view pasta);
    // Removes the file and makes that durable; throws platform::ErroDeArquivo
    // when it is still there.
    void remover(std::string_view caminho);
    // Removes the folder when empty (best effort).
    void removerPastaVazia(std::string_view pasta) noexcept;
    // The drive's file system and free space.
    platform::Volume volume();
    // The exclusive lock of the drive's folder; nothing when another writer holds it.
    std::unique_ptr<platform::Trava> travar();

    // The backup the last write of an existing export.pdb made, if any.
    const std::optional<std::filesystem::path>& copiaDeSeguranca() const { return copia_; }

private:
    using Conteudo = std::function<void(platform::ArquivoDeSaida&)>;
    std::filesystem::path preparar(std::string_view caminho);
    // The folder and the missing ones above it, each made durable in its parent.
    void criarPastas(const std::filesystem::path& pasta);
    std::filesystem::path noPendrive(std::string_view caminho) const;
    void gravarComSeguranca(const std::filesystem::path& destino, const Conteudo& conteudo);
    void guardarCopia(const std::filesystem::path& banco);

    platform::SistemaDeArquivos& fs_;  // the music being copied
    std::unique_ptr<platform::SistemaDeArquivos> jaula_;
    platform::SistemaDeArquivos* pendrive_ = &fs_;  // the drive: the jail, where the file system has links
    std::filesystem::path raiz_;
    Relogio agora_;
    std::optional<std::filesystem::path> copia_;
};

}  // namespace zunda::drive
