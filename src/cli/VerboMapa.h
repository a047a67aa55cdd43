#pragma once
// zunda-cli mapa importar ARQUIVO [--json]: what the controller panel would
// import from a mapping file (a Mixxx preset or a Zunda DJ mapping): its name,
// ports and controls, and the entries left out. A refused file ends with the
// importer's message and a non-zero status.
//
// Thread rules: the calling thread.

#include <iosfwd>
#include <optional>
#include <string>

#include "cli/Verbos.h"
#include "controller/ImportarMapa.h"

namespace zunda::cli {

Verbo verboMapa();

// Reads and imports a mapping file; on failure says why on `erros` (after
// "{verbo}: ") and gives nothing.
std::optional<controller::MapaImportado> importarArquivoDeMapa(const std::string& caminho, const char* verbo,
                                                               std::ostream& erros);

}  // namespace zunda::cli
