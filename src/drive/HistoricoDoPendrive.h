#pragma once
// After the gig: the history playlists the players add to a drive's export.pdb
// (one per session, the tracks in the order they were played), offered back as
// playlists named "Histórico {the player's name for it}".
//
// Thread rules: historicosDoPendrive any thread (a pure function);
// chavesDoHistorico UI thread (it reads the collection).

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

}  // namespace zunda::drive
