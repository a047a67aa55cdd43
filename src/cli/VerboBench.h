#pragma once
// zunda-cli bench: the engine load benchmark.

#include <iosfwd>
#include <string>
#include <vector>

#include "cli/Verbos.h"

namespace zunda::cli {

Verbo verboBench();

}  // namespace zunda::cli
