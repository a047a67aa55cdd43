#pragma once
// After the gig: the history playlists the players add to a drive's export.pdb
// (one per session, the tracks in the order they were played), offered back as
// playlists named "Histórico {the player's name for it}".
//
// Thread rules: historicosDoPendrive any thread (a pure function);
// chavesDoHistorico and trazerHistoricos UI thread (they use the collection).

#include <string>
#include <vector>

#include "drive/Pdb.h"
#include "library/Biblioteca.h"

namespace zunda::drive {

struct HistoricoDoPendrive {
    std::string nome;               // "Histórico 2026-12-18"
    std::vector<FaixaLida> faixas;  // in play order; an entry whose row the database lacks is left out
};

// In the order the database lists them.
std::vector<HistoricoDoPendrive> historicosDoPendrive(const ResumoPdb& r);

// The collection's tracks a history played, in play order, each row matched by
// its title and music file size, else by its file name as the export writes
// it (a " (2)" the drive added aside). `semPar` counts the rows nothing matches.
std::vector<std::string> chavesDoHistorico(const HistoricoDoPendrive& h, const library::Biblioteca& b, int& semPar);

// What bringing one history in did.
struct HistoricoTrazido {
    std::string nome;
    bool jaHavia = false;  // a playlist of that name was at the top of the tree: left as it was
    std::size_t faixas = 0;
    int semPar = 0;    // played tracks the collection does not have
    std::string erro;  // why its playlist could not be made (nothing else then)
};
// Each history as a playlist at the top of the collection's tree, in play
// order, unless one of its name is there already (so bringing a drive's
// history in twice adds nothing).
std::vector<HistoricoTrazido> trazerHistoricos(const std::vector<HistoricoDoPendrive>& historicos,
                                               library::Biblioteca& b);

}  // namespace zunda::drive
