#pragma once
// A small file the user named (a mapping, a playlist export), read whole but
// never past a limit, whatever its size claims: a device, a FIFO or /dev/zero
// says 0 bytes and never ends, so the reading itself stops. And written whole:
// beside its place first, then renamed over it, so a failed write never leaves
// half a file where a whole one was. The window shares these.
//
// Thread rules: any thread.

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace zunda::cli {

struct ArquivoLimitado {
    std::string texto;
    bool demais = false;  // it holds more than the limit (`texto` is cut there)
};

// Nothing when the path cannot be opened for reading or is a folder.
inline std::optional<ArquivoLimitado> lerLimitado(const std::filesystem::path& caminho, std::size_t limite) {
    std::error_code ec;
    if (std::filesystem::is_directory(caminho, ec)) return std::nullopt;
    std::ifstream f(caminho, std::ios::binary);
    if (!f) return std::nullopt;
    ArquivoLimitado r;
    char bloco[1 << 16];
    while (f && r.texto.size() <= limite) {
        f.read(bloco, sizeof bloco);
        r.texto.append(bloco, static_cast<std::size_t>(f.gcount()));
    }
    if (r.texto.size() > limite) {
        r.texto.resize(limite);
        r.demais = true;
    }
    return r;
}

// False when the file could not be written whole (the old one, if any, stays).
inline bool gravarInteiro(const std::filesystem::path& destino, const std::string& texto) {
    const std::filesystem::path temporario = destino.string() + ".gravando";
    std::ofstream o(temporario, std::ios::binary | std::ios::trunc);
    o << texto;
    o.close();
    std::error_code ec;
    if (o) std::filesystem::rename(temporario, destino, ec);
    if (!o || ec) {
        std::filesystem::remove(temporario, ec);
        return false;
    }
    return true;
}

}  // namespace zunda::cli
