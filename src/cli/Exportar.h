#pragma once
// zunda-cli exportar --destino PASTA [--banco ARQ] [--playlist NOME] [--json] [ARQUIVOS…]:
// writes the collection's analysed tracks (or only the given music files,
// imported and analysed first) to PASTA in the layout CDJ players read, with a
// progress line on stderr and what export.pdb read back holds on stdout.

#include <iosfwd>
#include <string>
#include <vector>

namespace zunda::cli {

int exportar(const std::vector<std::string>& args, std::ostream& saida, std::ostream& erros);

}  // namespace zunda::cli
