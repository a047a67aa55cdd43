#pragma once
// After a new export.pdb landed and read back: the files Zunda DJ wrote that
// no database kept on the drive names any more go, with the temporary files a
// stopped export left and the folders that end up empty.
//
// Backups beside export.pdb:
// - one of the owner's (a database that does not read, or names a file our
//   exports did not write and the new database does not keep: rekordbox's,
//   another program's, a damaged one) is
//   never removed, whatever it describes: it is theirs to restore or delete;
// - the backup this export just made is kept, whatever its state;
// - of the backups of our own databases (they name files of ours, and besides
//   them only another program's files the new database keeps listing), the
//   newest kCopiasDoZunda are kept and the older ones removed, first, so a drive
//   exported every week does not fill with them.
// No file a kept database or backup names is removed, so each backup can still
// be copied back as it was.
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

// How many backups of our own databases a drive keeps.
inline constexpr std::size_t kCopiasDoZunda = 3;

struct ResultadoDaLimpeza {
    int removidos = 0;                        // files removed
    std::vector<std::string> copiasApagadas;  // our older backups removed, by name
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
