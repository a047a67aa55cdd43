#pragma once
// Reading a .tar.gz held in memory (an update package, already verified): its
// entries, one small file, and the files of one folder written out to disk.
// The implementation (libarchive) lives outside the core.
//
// Entry paths are relative, "/"-separated, without a leading "./" or a
// trailing "/".
//
// Thread rules: any thread; an instance is used by one thread at a time.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zunda::platform {

struct EntradaDoPacote {
    enum class Tipo { arquivo, pasta, outro };  // outro: links, devices, anything else
    std::string caminho;
    Tipo tipo = Tipo::outro;
    std::uint64_t tamanho = 0;
};

class Desempacotador {
public:
    virtual ~Desempacotador() = default;
    // Every entry, in order; nothing when the bytes are not a whole readable archive.
    virtual std::optional<std::vector<EntradaDoPacote>> entradas(std::string_view pacote) = 0;
    // The regular file at `caminho`; nothing when it is missing, not a regular
    // file, larger than `limite` bytes or unreadable.
    virtual std::optional<std::string> lerArquivo(std::string_view pacote, std::string_view caminho,
                                                  std::size_t limite) = 0;
    // Writes the folders and regular files under the folder `prefixo` into
    // `destino` (created here; it must not exist), `prefixo` taken off their
    // paths, each file flushed to the device with its executable bits kept.
    // Throws ErroDeArquivo (platform/SistemaDeArquivos.h) when anything under
    // `prefixo` is neither a file nor a folder, a path climbs out with "..",
    // the archive is damaged, or a write fails; what was written then stays
    // for the caller to remove.
    virtual void extrair(std::string_view pacote, std::string_view prefixo, const std::filesystem::path& destino) = 0;
};

}  // namespace zunda::platform
