#pragma once
// The few file-system calls the drive writer makes, behind an interface so tests
// can make any of them fail (tests run as root, where read-only folders refuse
// nothing), a yanked drive or a full disk can be played out exactly, and the
// drive's file system and free space can be any a test needs.
//
// Every failure is an ErroDeArquivo whose text is the system's description of
// the error with its number, e.g. "No space left on device (errno 28)".
//
// Thread rules: an implementation may be used from one thread at a time.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace zunda::platform {

struct ErroDeArquivo : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// "{description} (errno {n})" for a system error number.
std::string descricaoDoErro(int numero);

class ArquivoDeSaida {
public:
    virtual ~ArquivoDeSaida() = default;
    virtual void escrever(std::span<const std::uint8_t> bytes) = 0;
    // Flushes the file's data to the device.
    virtual void sincronizar() = 0;
    virtual void fechar() = 0;
};

class ArquivoDeEntrada {
public:
    virtual ~ArquivoDeEntrada() = default;
    // Up to `destino.size()` bytes; 0 at the end of the file.
    virtual std::size_t ler(std::span<std::uint8_t> destino) = 0;
    // Up to `destino.size()` bytes from `posicao`, without moving where ler reads.
    virtual std::size_t lerEm(std::uint64_t posicao, std::span<std::uint8_t> destino) = 0;
};

// The file system a folder lives on.
struct Volume {
    std::uint64_t livre = 0;     // bytes an unprivileged writer may still use
    std::uint64_t bloco = 4096;  // allocation unit: every file takes whole blocks
    // The kind, by the system's name: "vfat" (FAT12/16/32), "exfat", "ntfs",
    // "hfsplus", "fuseblk" (a FUSE driver, NTFS or exFAT), "ext4", "tmpfs", …
    std::string tipo;
};

struct ItemDaPasta {
    std::string nome;
    bool pasta = false;
};

// An exclusive lock on a file, held while the handle lives.
class Trava {
public:
    virtual ~Trava() = default;
};

class SistemaDeArquivos {
public:
    virtual ~SistemaDeArquivos() = default;
    // The folder and every missing folder above it.
    virtual void criarPastas(const std::filesystem::path& pasta) = 0;
    // Anything at all at the path (file, folder, link).
    virtual bool existe(const std::filesystem::path& caminho) = 0;
    // A regular file's size in bytes.
    virtual std::uint64_t tamanho(const std::filesystem::path& arquivo) = 0;
    // When the file was last written, in nanoseconds since 1970 as its file
    // system keeps it; nothing when that cannot be told (a test's fake).
    virtual std::optional<std::int64_t> modificado(const std::filesystem::path& arquivo);
    // Creates the file, or empties an existing one, for writing.
    virtual std::unique_ptr<ArquivoDeSaida> criar(const std::filesystem::path& arquivo) = 0;
    virtual std::unique_ptr<ArquivoDeEntrada> abrir(const std::filesystem::path& arquivo) = 0;
    // Replaces `para` with `de` in one step.
    virtual void renomear(const std::filesystem::path& de, const std::filesystem::path& para) = 0;
    // Makes the folder's entries (a rename, a new file) durable on the device.
    virtual void sincronizarPasta(const std::filesystem::path& pasta) = 0;
    // Best effort: a leftover temporary file is harmless.
    virtual void remover(const std::filesystem::path& arquivo) noexcept = 0;
    // Removes the folder when it is empty; best effort.
    virtual void removerPasta(const std::filesystem::path& pasta) noexcept = 0;
    // The folder's entries ("." and ".." left out), in no particular order;
    // nothing when it does not exist.
    virtual std::vector<ItemDaPasta> listar(const std::filesystem::path& pasta) = 0;
    // What the file system holding `pasta` is, and its free space.
    virtual Volume volume(const std::filesystem::path& pasta) = 0;

    // A view of this file system in which every path below `raiz` is walked one
    // name at a time from `raiz` itself and never through a symbolic link: a link
    // on the way, or where the call's file is, fails the call with ErroDeArquivo,
    // so what a folder holds cannot steer a read, a write, a rename or a removal
    // outside it. Other paths (the music being copied) pass through unchanged.
    // Nothing when this file system has no links to follow (a test's fake).
    // Thread rules: as this file system's.
    virtual std::unique_ptr<SistemaDeArquivos> confinadoEm(const std::filesystem::path& raiz);
    // The exclusive lock of the folder `pasta`, or nothing when someone else
    // holds it: another process, or another handle in this one. No file is
    // written for it, and the system drops a lock whose holder died, so none
    // is ever stale. The default locks within this process only (a test's fake).
    virtual std::unique_ptr<Trava> travar(const std::filesystem::path& pasta);
};

}  // namespace zunda::platform
