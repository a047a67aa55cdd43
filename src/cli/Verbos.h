#pragma once
// The table of zunda-cli's verbs. Each verb lives in its own file and is listed
// once in Verbos.cpp. Data goes to `saida` (stdout), progress and errors to
// `erros` (stderr); a verb returns the process's exit status.

#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

namespace zunda::cli {

struct Verbo {
    std::string nome;
    std::string uso;     // one line: "exportar --destino PASTA [--banco ARQ] ..."
    std::string resumo;  // what it does, in one short Portuguese sentence
    std::function<int(const std::vector<std::string>& args, std::ostream& saida, std::ostream& erros)> executar;
};

const std::vector<Verbo>& verbos();

// The whole tool: `args` without the program name.
int executarCli(const std::vector<std::string>& args, std::ostream& saida, std::ostream& erros);

}  // namespace zunda::cli
