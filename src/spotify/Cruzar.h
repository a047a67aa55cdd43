#pragma once
// Matching a Spotify playlist against the collection by title and artist words,
// and where to buy what is missing.
//
// A title is normalised (lower case, accents off, the "(Original Mix)"-style
// suffixes dropped, punctuation to blanks) and cut into a set of words; two
// texts are as similar as the share of the smaller set found in the other.
//
// Thread rules: any thread (pure functions over plain records).

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "library/Faixa.h"
#include "spotify/Registros.h"

namespace zunda::spotify {

// "Strobe (Original Mix)" → "strobe"; "Beyoncé - Halo!" → "beyonce halo".
std::string normalizar(std::string_view texto);
// The normalised text's words of two or more characters, without "feat", "ft",
// "the", "and", "mix" and "original"; sorted, each once.
std::vector<std::string> palavras(std::string_view texto);
// Words of `a` also in `b` over the size of the smaller set; 0 when either is empty.
double parecido(const std::vector<std::string>& a, const std::vector<std::string>& b);
double parecido(std::string_view a, std::string_view b);

// Each Spotify song, in order, with the collection track that matches it best
// (null under a score of 0.55). Title similarity must reach 0.6; the score is
// 0.7 × title + 0.3 × artist, less 0.2 when both durations are known and differ
// by more than 90 s. A title of fewer than three words with no artist word in
// common never matches a track that names its artist. Ties go to the earlier track.
std::vector<FaixaCruzada> cruzar(const std::vector<FaixaDoSpotify>& doSpotify,
                                 const std::vector<std::shared_ptr<library::Faixa>>& colecao);

// The matched collection tracks, each once, in the order they were first matched.
std::vector<std::shared_ptr<library::Faixa>> casadas(const std::vector<FaixaCruzada>& cruzado);

struct OndeComprar {
    std::string beatport;
    std::string bandcamp;
};
// The stores' search pages for "{first artist} {title}".
OndeComprar ondeComprar(const FaixaDoSpotify& s);

}  // namespace zunda::spotify
