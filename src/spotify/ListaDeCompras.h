#pragma once
// The shopping list of a matched playlist: a CSV of the missing songs with
// their Spotify and Beatport addresses, for a spreadsheet.
//
// Thread rules: any thread (pure functions).

#include <string>
#include <string_view>
#include <vector>

#include "spotify/Registros.h"

namespace zunda::spotify {

// A byte order mark, the line "artista;titulo;spotify;beatport", then one line
// per missing song: artists joined by ", ", title, Spotify link, Beatport search;
// each field in double quotes (inner ones doubled), ";" between fields, LF between lines.
// A field starting with "=", "+", "-", "@", a tab or a carriage return gets a
// leading apostrophe, so spreadsheets show it as text and never run it.
std::string listaDeCompras(const std::vector<FaixaCruzada>& cruzado);

// "faltam-{playlist}.csv", every run of characters other than ASCII letters,
// digits, "_" and "-" in the name turned into one "_".
std::string nomeDaListaDeCompras(std::string_view playlist);

}  // namespace zunda::spotify
