// zunda-cli: the program's work without a window.
#include <iostream>
#include <string>
#include <vector>

#include "cli/Verbos.h"

int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    return zunda::cli::executarCli(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
}
