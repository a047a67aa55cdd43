#pragma once
// zunda-cli importar [--banco ARQ] ARQUIVOS…: adds music files (or every music
// file under a folder) to the collection and analyses them, with one progress
// line per finished track on stderr.

#include <iosfwd>
#include <string>
#include <vector>

#include "library/Biblioteca.h"
#include "platform/Dispatcher.h"

namespace zunda::cli {

// Runs the collection's queue to its end on this thread, one progress line per
// finished track on `erros` ("[3/10] a.mp3: 128.00 BPM · 8A · energia 6").
struct FimDasAnalises {
    int prontas = 0;
    int comErro = 0;
};
FimDasAnalises analisarComProgresso(library::Biblioteca& b, platform::ManualDispatcher& ui, std::ostream& erros);

int importar(const std::vector<std::string>& args, std::ostream& saida, std::ostream& erros);

}  // namespace zunda::cli
