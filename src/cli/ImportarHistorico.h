#pragma once
// zunda-cli importar-historico PENDRIVE [--banco ARQ]: after the gig, the
// history sessions the players added to the drive's export.pdb become
// playlists of the collection ("Histórico 2026-12-18"), the tracks in the order
// they were played; a session already in the collection by that name is left
// as it is.

#include <iosfwd>
#include <string>
#include <vector>

namespace zunda::cli {

int importarHistorico(const std::vector<std::string>& args, std::ostream& saida, std::ostream& erros);

}  // namespace zunda::cli
