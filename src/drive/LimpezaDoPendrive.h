#pragma once
// After a new export.pdb landed and read back: the files Zunda DJ wrote that
// no database kept on the drive names any more go, with the temporary files a
// stopped export left and the folders that end up empty. Kept: the new
// database's files and those of the backup this export just made, so it can be
// copied back. An older backup that would then describe missing files is
// removed first, never left pointing at nothing; so is one that already did.
//
// Thread rules: one thread at a time (the export's worker).

#include <optional>
#include <string>
#include <vector>

#include "drive/GravadorDePendrive.h"
#include "drive/InventarioDoPendrive.h"
#include "drive/ManifestoDoPendrive.h"
#include "drive/Pdb.h"

namespace zunda::drive {

struct ResultadoDaLimpeza {
    int removidos = 0;                        // files removed
    std::vector<std::string> copiasApagadas;  // backups removed, by name
    std::vector<std::string> falhas;          // what could not be removed, with why
};

// `antes`: the drive as it was before the export; `novo`: the database that
// landed; `copiaNova`: the backup of the old one this export made, if any;
// `manifesto`: the list of our files as the export left it (its own planned
// files pending). Never throws for a file it cannot remove: that goes to
// `falhas` and the file stays listed as ours.
ResultadoDaLimpeza limparPendrive(GravadorDePendrive& g, const InventarioDoPendrive& antes, const ResumoPdb& novo,
                                  const std::optional<std::string>& copiaNova, ManifestoDoPendrive manifesto);

}  // namespace zunda::drive
