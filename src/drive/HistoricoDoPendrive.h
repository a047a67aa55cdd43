#pragma once
// After the gig: the history playlists the players add to a drive's export.pdb
// (one per session, the tracks in the order they were played), offered back as
// playlists named "Histórico {the player's name for it}".
//
// Thread rules: any thread (pure functions over their arguments).

#include <string>
#include <vector>

#include "drive/Pdb.h"

namespace zunda::drive {

struct HistoricoDoPendrive {
    std::string nome;               // "Histórico 2026-12-18"
    std::vector<FaixaLida> faixas;  // in play order; an entry whose row the database lacks is left out
};

// In the order the database lists them.
std::vector<HistoricoDoPendrive> historicosDoPendrive(const ResumoPdb& r);

}  // namespace zunda::drive
