#pragma once
// zunda-cli tocar: plays a file through a deck and the mixer, offline, into a WAV file.

#include "cli/Verbos.h"

namespace zunda::cli {

Verbo verboTocar();

}  // namespace zunda::cli
