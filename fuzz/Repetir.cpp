// Runs a fuzz target over every file of the folders (or files) given, as the
// normal build's tests do with the committed corpora. Fails when it finds no
// input at all, so a wrong path cannot pass for a clean run.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <vector>

#include "Alvo.h"

int main(int argc, char** argv) {
    std::vector<std::filesystem::path> arquivos;
    for (int i = 1; i < argc; ++i) {
        const std::filesystem::path p(argv[i]);
        if (std::filesystem::is_directory(p)) {
            for (const auto& e : std::filesystem::directory_iterator(p))
                if (e.is_regular_file()) arquivos.push_back(e.path());
        } else if (std::filesystem::is_regular_file(p)) {
            arquivos.push_back(p);
        }
    }
    std::sort(arquivos.begin(), arquivos.end());
    if (arquivos.empty()) {
        std::cerr << "nenhuma entrada para repetir\n";
        return 1;
    }
    for (const auto& p : arquivos) {
        std::ifstream f(p, std::ios::binary);
        const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
        // Its own copy, so a read past the end is past a real allocation's end.
        const std::unique_ptr<std::uint8_t[]> copia(new std::uint8_t[bytes.size()]);
        std::copy(bytes.begin(), bytes.end(), copia.get());
        LLVMFuzzerTestOneInput(copia.get(), bytes.size());
    }
    std::cout << arquivos.size() << " entradas sem falha\n";
    return 0;
}
