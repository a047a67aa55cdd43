#pragma once
// What goes to the drive: the whole collection (the default) or the tracks of
// one streaming-service playlist, as matched against the collection.
//
// Thread rules: UI thread (it reads the collection).

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "library/Biblioteca.h"

namespace zunda::drive {

struct SelecaoDeExportacao {
    std::optional<std::string> playlist;  // the playlist's name; nothing = the whole collection
    std::vector<std::string> chaves;      // its tracks in the collection (file keys)
};

// The selection's ready tracks, in order, each once.
std::vector<std::shared_ptr<library::Faixa>> faixasParaExportar(const SelecaoDeExportacao& s,
                                                                const library::Biblioteca& b);

// The panel's summary line, as plain text:
// "{n} de {total} músicas analisadas vão para o pendrive." or
// "{n} músicas da playlist do Spotify {nome} vão para o pendrive."
std::string resumoDaSelecao(const SelecaoDeExportacao& s, const library::Biblioteca& b);

}  // namespace zunda::drive
