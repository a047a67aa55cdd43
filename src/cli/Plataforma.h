#pragma once
// The outside world as the command-line verbs use it: the SQLite store, the
// FFmpeg decoder and the TagLib reader behind the collection's interfaces.
//
// Thread rules: the calling (UI) thread.

#include <filesystem>
#include <iosfwd>
#include <memory>
#include <optional>

#include "library/Biblioteca.h"
#include "platform/KeyValueStore.h"

namespace zunda::cli {

// The collection's options with the program's store, decoder and tag reader;
// `banco` overrides the database file.
library::Biblioteca::Opcoes opcoesDaColecao(const std::optional<std::filesystem::path>& banco);

// The program's settings (the `config` table of its database, or of `banco`)
// for reading, when that file exists; otherwise, or when it cannot be opened
// (said on `erros`), an empty store. No file is created.
std::unique_ptr<platform::KeyValueStore> ajustesExistentes(const std::optional<std::filesystem::path>& banco,
                                                           std::ostream& erros);

}  // namespace zunda::cli
