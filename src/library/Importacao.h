#pragma once
// The import rules that depend only on a file's name and its stat: which files
// the collection takes, the file key, and the title and artist a file name gives.
//
// Thread rules: pure (chave reads the file's metadata), any thread.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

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

struct NomeDaFaixa {
    std::string titulo;
    std::string artista;  // empty when the name has none
};

// "Artista - Título - Extended Mix.mp3" → artist "Artista", title "Título";
// a name without " - " is all title. Both trimmed of surrounding white space.
NomeDaFaixa tituloDoNome(std::string_view nomeDoArquivo);

}  // namespace zunda::library
