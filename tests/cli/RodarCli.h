#pragma once
// Runs zunda-cli in-process and keeps what it printed.

#include <sstream>
#include <string>
#include <vector>

#include "cli/Verbos.h"

namespace zunda::testing {

struct Saida {
    int status;
    std::string out, err;
};

inline Saida rodar(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    const int status = cli::executarCli(args, out, err);
    return {status, out.str(), err.str()};
}

}  // namespace zunda::testing
