#pragma once
// zunda-cli remover [--banco ARQ] ARQUIVO…: takes tracks out of the collection
// (their records, analysis and cues); the music files stay where they are. A
// file is named as the system has it, bytes and all, and found by the path the
// collection keeps, so a track whose file is gone can still be taken out.

#include <iosfwd>
#include <string>
#include <vector>

namespace zunda::cli {

int remover(const std::vector<std::string>& args, std::ostream& saida, std::ostream& erros);

}  // namespace zunda::cli
