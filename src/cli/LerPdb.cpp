#include "cli/LerPdb.h"

#include <nlohmann/json.hpp>
#include <ostream>

#include "cli/Json.h"
#include "cli/ResumoDoPendrive.h"

namespace zunda::cli {

int lerPdbVerbo(const std::vector<std::string>& args, std::ostream& saida, std::ostream& erros) {
    return verboDeLeitura(
        "ler-pdb", "um arquivo export.pdb", args, saida, erros, &drive::conferirCabecalhoDePdb,
        [](const drive::Bytes& bytes, bool json, std::ostream& s, std::ostream& e) {
            const drive::ResumoPdb r = drive::lerPdb(bytes);
            if (json) {
                s << textoJson(pdbComoJson(r)) << "\n";
            } else {
                imprimirPdb(r, s);
            }
            // What could be read is shown, but a damaged database is a failure.
            if (r.incompleto) e << "ler-pdb: o arquivo está danificado ou incompleto; mostrei o que deu para ler.\n";
            return r.incompleto ? 1 : 0;
        });
}

}  // namespace zunda::cli
