#pragma once
// zunda-cli ler-pdb ARQUIVO [--json]: what an export.pdb holds (tracks, artists,
// keys, playlists, rows per table), as the players would find it.

#include <iosfwd>
#include <string>
#include <vector>

namespace zunda::cli {

int lerPdbVerbo(const std::vector<std::string>& args, std::ostream& saida, std::ostream& erros);

}  // namespace zunda::cli
