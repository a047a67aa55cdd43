#pragma once
// zunda-cli analisar ARQUIVO [--json]: one file's analysis (tempo, first beat,
// key, energy, sections), without touching any collection.

#include <iosfwd>
#include <string>
#include <vector>

namespace zunda::cli {

int analisar(const std::vector<std::string>& args, std::ostream& saida, std::ostream& erros);

}  // namespace zunda::cli
