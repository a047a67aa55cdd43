#pragma once
// zunda-cli playlist …: the collection's playlists and folders (listar, criar,
// adicionar, tirar, renomear, apagar, importar-m3u8, exportar-m3u8), and
// importar-xml / exportar-xml, the collection XML other DJ software exchanges.

#include "cli/Verbos.h"

namespace zunda::cli {

Verbo verboPlaylist();
Verbo verboImportarXml();
Verbo verboExportarXml();

}  // namespace zunda::cli
