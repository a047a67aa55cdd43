#pragma once
// The outside world as the command-line verbs use it: the SQLite store, the
// FFmpeg decoder and the TagLib reader behind the collection's interfaces.
//
// Thread rules: the calling (UI) thread.

#include <filesystem>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>

#include "library/Biblioteca.h"
#include "platform/Dispatcher.h"
#include "platform/KeyValueStore.h"

namespace zunda::cli {

// The collection's options with the program's store, decoder and tag reader;
// `banco` overrides the database file.
library::Biblioteca::Opcoes opcoesDaColecao(const std::optional<std::filesystem::path>& banco);

// The stored collection for a verb that only edits it (nothing is analysed):
// null when its store cannot be read, said on `erros` as "{verbo}: {why}.
// {nadaFeito}".
std::unique_ptr<library::Biblioteca> abrirColecao(platform::Dispatcher& ui,
                                                  const std::optional<std::filesystem::path>& banco,
                                                  const std::string& verbo, const std::string& nadaFeito,
                                                  std::ostream& erros);

// The program's settings (the `config` table of its database, or of `banco`)
// for reading, when that file exists; otherwise, or when it cannot be opened
// (said on `erros`), an empty store. No file is created.
std::unique_ptr<platform::KeyValueStore> ajustesExistentes(const std::optional<std::filesystem::path>& banco,
                                                           std::ostream& erros);

}  // namespace zunda::cli
