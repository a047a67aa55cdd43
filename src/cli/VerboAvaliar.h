#pragma once
// zunda-cli avaliar PASTA [--trabalhadores N] [--json]: analyses every track of
// the folder that has its truth beside it (NAME.verdade.json) and prints, per
// track and in total, how the analysis scored (see Avaliacao.h).

#include <iosfwd>
#include <string>
#include <vector>

namespace zunda::cli {

int avaliar(const std::vector<std::string>& args, std::ostream& saida, std::ostream& erros);

}  // namespace zunda::cli
