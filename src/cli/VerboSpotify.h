#pragma once
// zunda-cli spotify cruzar ITENS.json [--banco ARQ] [--json] [--csv ARQ]: matches
// a playlist saved as the Spotify Web API returns its items against the
// collection, without signing in; optionally writes the shopping list.

#include <iosfwd>
#include <string>
#include <vector>

#include "cli/Verbos.h"

namespace zunda::cli {

Verbo verboSpotify();

}  // namespace zunda::cli
