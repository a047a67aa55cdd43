#pragma once
// zunda-cli ler-anlz ARQUIVO [--json]: the sections of an ANLZ0000.DAT or .EXT
// file, with the beat grid, cue counts, path and waveform sizes they carry.

#include <iosfwd>
#include <string>
#include <vector>

namespace zunda::cli {

int lerAnlzVerbo(const std::vector<std::string>& args, std::ostream& saida, std::ostream& erros);

}  // namespace zunda::cli
