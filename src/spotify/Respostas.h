#pragma once
// Readers of what the Spotify services answer. Every answer is outside input:
// these never throw, tolerate missing fields inside an entry (the entry is
// dropped or the field takes its empty value) and give a clear message when the
// answer as a whole is not what was asked for.
//
// Thread rules: any thread (pure functions).

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "spotify/Registros.h"
#include "spotify/Resultado.h"

namespace zunda::spotify {

// JSON text to a value. Refuses malformed text and nesting deeper than 64 levels.
Resultado<nlohmann::json> lerJson(std::string_view texto);

// One page of a paged list: {"items": [...], "next": address or null}.
struct Pagina {
    std::vector<nlohmann::json> itens;
    std::string proxima;  // empty on the last page
};
Resultado<Pagina> lerPagina(const nlohmann::json& j);

// An entry of /me/playlists; nothing for an empty entry or one without id or name.
// The track count is "items.total" (the current form) or "tracks.total" (the older one).
std::optional<Playlist> lerPlaylist(const nlohmann::json& entrada);

// An entry of a playlist's items or of the saved tracks: the song under "item"
// (the current form) or "track"; nothing for a missing song, an episode or a song without a name.
std::optional<FaixaDoSpotify> lerFaixa(const nlohmann::json& entrada);

// The accounts service's token answer.
struct RespostaDeToken {
    std::string token;
    std::string refresh;  // empty when the answer brings none
    double expiraEm = 0;  // seconds
};
Resultado<RespostaDeToken> lerToken(std::string_view corpo);

// A playlist saved as the Web API returns its items: one page, a list of pages,
// or the entries themselves in a list. Songs in order, unusable entries dropped.
Resultado<std::vector<FaixaDoSpotify>> lerItensSalvos(std::string_view texto);

}  // namespace zunda::spotify
