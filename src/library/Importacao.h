#pragma once
// The import rules that depend only on a file's name and its stat: which files
// the collection takes, the file key, and the folder walk. The title and
// artist a file name gives are platform::artistaETituloDoArquivo.
//
// Thread rules: pure (chave reads the file's metadata), any thread.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zunda::library {

// mp3, wav, aif, aiff, m4a, aac, flac, ogg, in any letter case, after the last dot.
bool extensaoAceita(std::string_view nomeDoArquivo);

// "{name}|{size}|{lastModified}": the file key shared with the tempo cache.
std::string montarChave(std::string_view nome, std::int64_t tamanho, std::int64_t modificadoMs);

struct Identidade {
    std::string chave;
    std::string nome;               // file name with extension
    std::int64_t tamanho = 0;       // bytes
    std::int64_t modificadoMs = 0;  // ms since the epoch, whole
};

// The key and what it is made of, read from the file system. Nothing when the
// path is not a readable regular file.
std::optional<Identidade> identificar(const std::filesystem::path& arquivo);

// The music files under a folder (or the path itself when it is not a
// folder), sorted by path, without following links to folders: the one walk
// of the window's and the command line's imports. Any thread; reads the disk.
std::vector<std::filesystem::path> musicasEm(const std::filesystem::path& caminho);

}  // namespace zunda::library
