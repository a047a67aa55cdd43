#pragma once
// Keeping the export another program left on a drive: its rows go into our new
// export.pdb as they were, and ours are added beside them, so the players list
// both.
//
// Design notes
// - Which rows are ours: a track row whose analysis file one of our exports
//   wrote (ManifestoDoPendrive); a playlist that holds entries, all of them our
//   tracks; a folder that holds something, all of it ours; a name (artist,
//   album, genre, label, key) that only our tracks used. Ours are dropped, to be
//   written anew; every other row stays byte for byte: the other program's
//   tracks, names, artwork and playlists, the history the players added, and
//   the tables this program does not know.
// - Our new rows get ids above every id the old file used, so a history entry
//   never comes to name another song; a track of ours written again to the
//   same music path keeps its old id, so the history still names it.
// - A name of ours their rows already have (an artist, album, genre, label or
//   key) takes their row's id, so the players' menus list it once.
// - Our top-level folders and playlists come after theirs.
// - A file that does not read whole is never merged (a row of it could be
//   lost), nor one whose ids are so large that ours could come round to
//   theirs: the caller says so and lets the user replace it.
//
// Thread rules: any thread (pure functions over their arguments).

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>

#include "drive/Pdb.h"
#include "drive/Pendrive.h"

namespace zunda::drive {

struct JuncaoDoPendrive {
    LinhasBrutas mantidas;                              // the rows that stay, by table
    std::uint32_t faixasMantidas = 0;                   // track rows among them
    std::uint32_t playlistsMantidas = 0;                // folder and playlist rows among them
    std::map<std::u16string, std::uint32_t> idsNossos;  // our old rows' ids, by music path (case folded)
    std::map<std::uint32_t, std::uint32_t> proximoId;   // table number -> first id no old row has
    std::uint32_t ordemNaRaiz = 0;                      // first free position at the top of the tree
    // The kept names by table: name (for albums "{artist id}\n{name}") -> id.
    std::map<std::uint32_t, std::map<std::string, std::uint32_t>> nomesMantidos;
};

// Reads the database on the drive. `nosso` tells whether a path on the drive
// is a file our exports wrote. Nothing, with `porque` set, when it does not
// read whole; throws ErroDePdb when it is not a page file at all.
std::optional<JuncaoDoPendrive> prepararJuncao(std::span<const std::uint8_t> banco,
                                               const std::function<bool(const std::string&)>& nosso,
                                               std::string& porque);

// Gives the plan's rows ids beside the kept ones (whose paths are chosen) and
// puts the kept rows into its database.
void juntar(PlanoDoPendrive& p, const JuncaoDoPendrive& j);

}  // namespace zunda::drive
