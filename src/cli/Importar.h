#pragma once
// zunda-cli importar [--banco ARQ] ARQUIVOS…: adds music files (or every music
// file under a folder) to the collection and analyses them, with one progress
// line per finished track on stderr.

#include <iosfwd>
#include <string>
#include <vector>

namespace zunda::cli {

int importar(const std::vector<std::string>& args, std::ostream& saida, std::ostream& erros);

}  // namespace zunda::cli
