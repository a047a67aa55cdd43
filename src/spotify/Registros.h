#pragma once
// The records the Spotify client hands out.
//
// Thread rules: plain values.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "library/Faixa.h"

namespace zunda::spotify {

// One entry of the playlist list. The first is always the saved tracks.
struct Playlist {
    std::string id;
    std::string name;
    std::optional<long long> total;  // number of tracks, when the service says
};

inline constexpr const char* kIdCurtidas = "curtidas";
inline constexpr const char* kNomeCurtidas = "Músicas curtidas";

// One song of a playlist: metadata only, never audio.
struct FaixaDoSpotify {
    std::string titulo;
    std::vector<std::string> artistas;
    double duracao = 0;  // seconds; 0 when unknown
    std::string link;    // the track's Spotify web address, or empty
};

// The song's artists joined by `separador` (", " on screen and in the shopping list).
inline std::string juntarArtistas(const FaixaDoSpotify& s, const std::string& separador = ", ") {
    std::string r;
    for (const auto& a : s.artistas)
        r += (r.empty() ? "" : separador) + a;
    return r;
}

// A playlist song and the collection track that matched it (null: missing).
struct FaixaCruzada : FaixaDoSpotify {
    std::shared_ptr<library::Faixa> tenho;
};

}  // namespace zunda::spotify
