#pragma once
// zunda-cli listar [--banco ARQ] [--json]: prints the collection in its order,
// without analysing anything.

#include <iosfwd>
#include <string>
#include <vector>

namespace zunda::cli {

int listar(const std::vector<std::string>& args, std::ostream& saida, std::ostream& erros);

}  // namespace zunda::cli
