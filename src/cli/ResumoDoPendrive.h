#pragma once
// What the drive verbs (exportar, ler-pdb, ler-anlz) print: an export.pdb's
// contents or an analysis file's sections, as text or JSON.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <nlohmann/json_fwd.hpp>
#include <span>
#include <string>
#include <vector>

#include "drive/Anlz.h"
#include "drive/GravadorDePendrive.h"
#include "drive/Pdb.h"

namespace zunda::cli {

nlohmann::json pdbComoJson(const drive::ResumoPdb& r);
// One line per track: "{id}  {title} · {artist} · {bpm} BPM · {key} · {m:ss}", its
// paths below, then the playlists and the table counts.
void imprimirPdb(const drive::ResumoPdb& r, std::ostream& saida);

nlohmann::json anlzComoJson(const std::vector<drive::SecaoAnlz>& secoes);
void imprimirAnlz(const std::vector<drive::SecaoAnlz>& secoes, std::ostream& saida);

// The body both reader verbs share: one file argument and --json. The file is
// checked with `conferir` before it is read; `ler` decodes its bytes (throwing on
// what it cannot read) and prints them as JSON or text; it returns the exit status.
using Leitor = std::function<int(const drive::Bytes& bytes, bool json, std::ostream& saida, std::ostream& erros)>;
int verboDeLeitura(const std::string& verbo, const std::string& oQue, const std::vector<std::string>& args,
                   std::ostream& saida, std::ostream& erros, const drive::Conferir& conferir, const Leitor& ler);

}  // namespace zunda::cli
