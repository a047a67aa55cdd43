#pragma once
// zunda-cli restaurar-colecao [--banco ARQ]: the way out of a damaged
// collection. The last good copy the program keeps beside the database is
// checked and put in its place; the damaged file is set aside under a dated
// name, never deleted, and the copy itself stays for another time.

#include <iosfwd>
#include <string>
#include <vector>

namespace zunda::cli {

int restaurarColecao(const std::vector<std::string>& args, std::ostream& saida, std::ostream& erros);

}  // namespace zunda::cli
