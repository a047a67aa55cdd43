#include "cli/LerPdb.h"

#include <nlohmann/json.hpp>
#include <ostream>

#include "cli/Argumentos.h"
#include "cli/ResumoDoPendrive.h"

namespace zunda::cli {

int lerPdbVerbo(const std::vector<std::string>& args, std::ostream& saida, std::ostream& erros) {
    constexpr const char* kUso = "uso: zunda-cli ler-pdb ARQUIVO [--json]";
    const Argumentos a = lerArgumentos(args, {}, {"json"});
    if (!a.erro.empty() || a.posicionais.size() != 1) {
        erros << "ler-pdb: " << (a.erro.empty() ? "diga um arquivo export.pdb" : a.erro) << "\n" << kUso << "\n";
        return 2;
    }
    const std::string& arquivo = a.posicionais.front();
    drive::ResumoPdb r;
    try {
        r = drive::lerPdb(lerArquivoInteiro(arquivo));
    } catch (const std::exception& e) {
        erros << "ler-pdb: " << arquivo << ": " << e.what() << "\n";
        return 1;
    }
    if (a.tem("json")) {
        saida << pdbComoJson(r).dump(2) << "\n";
    } else {
        imprimirPdb(r, saida);
    }
    // What could be read is shown, but a damaged database is a failure.
    if (r.incompleto)
        erros << "ler-pdb: " << arquivo << " está danificado ou incompleto; mostrei o que deu para ler.\n";
    return r.incompleto ? 1 : 0;
}

}  // namespace zunda::cli
