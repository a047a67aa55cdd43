#pragma once
// M3U8 playlists, the plain list every player and DJ program reads: UTF-8
// lines, "#EXTM3U" first, "#EXTINF:seconds,Artist - Title" before each path.
//
// Reading takes every line that is not blank or a comment as a file: an
// absolute path, a local file:// URI, or a path relative to the list's own
// folder. Writing gives absolute paths; a track whose path cannot stand on one
// line is left out (and counted).
//
// Thread rules: pure functions, any thread.

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "library/Faixa.h"

namespace zunda::library {

// A list file larger than this is no playlist.
inline constexpr std::size_t kMaiorM3u8 = 16u << 20;

std::vector<std::filesystem::path> lerM3u8(std::string_view texto, const std::filesystem::path& pasta);

struct M3u8 {
    std::string texto;
    int deFora = 0;  // tracks left out: a line break in their path
};
M3u8 escreverM3u8(const std::vector<std::shared_ptr<Faixa>>& faixas);

}  // namespace zunda::library
