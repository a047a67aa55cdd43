#pragma once
// The outside world as the command-line verbs use it: the SQLite store, the
// FFmpeg decoder and the TagLib reader behind the collection's interfaces.
//
// Thread rules: the calling (UI) thread.

#include <filesystem>
#include <optional>

#include "library/Biblioteca.h"

namespace zunda::cli {

// The collection's options with the program's store, decoder and tag reader;
// `banco` overrides the database file.
library::Biblioteca::Opcoes opcoesDaColecao(const std::optional<std::filesystem::path>& banco);

}  // namespace zunda::cli
