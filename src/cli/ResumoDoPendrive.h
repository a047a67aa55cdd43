#pragma once
// What the drive verbs (exportar, ler-pdb, ler-anlz) print: an export.pdb's
// contents or an analysis file's sections, as text or JSON.

#include <filesystem>
#include <iosfwd>
#include <nlohmann/json_fwd.hpp>
#include <vector>

#include "drive/Anlz.h"
#include "drive/Pdb.h"

namespace zunda::cli {

// The whole file; throws drive::ErroDeArquivo with the system's description.
drive::Bytes lerArquivoInteiro(const std::filesystem::path& arquivo);

nlohmann::json pdbComoJson(const drive::ResumoPdb& r);
// One line per track: "{id}  {title} · {artist} · {bpm} BPM · {key} · {m:ss}", its
// paths below, then the playlists and the table counts.
void imprimirPdb(const drive::ResumoPdb& r, std::ostream& saida);

nlohmann::json anlzComoJson(const std::vector<drive::SecaoAnlz>& secoes);
void imprimirAnlz(const std::vector<drive::SecaoAnlz>& secoes, std::ostream& saida);

}  // namespace zunda::cli
