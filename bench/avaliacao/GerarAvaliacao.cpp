// gerar-avaliacao PASTA [--pequeno]: writes the analysis's evaluation tracks
// (audio and NAME.verdade.json beside it) for `zunda-cli avaliar PASTA`.

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <thread>
#include <vector>

#include "FaixasDeAvaliacao.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "uso: gerar-avaliacao PASTA [--pequeno]\n");
        return 2;
    }
    const std::filesystem::path pasta = argv[1];
    const bool pequeno = argc > 2 && std::strcmp(argv[2], "--pequeno") == 0;
    std::error_code ec;
    std::filesystem::create_directories(pasta, ec);
    if (ec) {
        std::fprintf(stderr, "não foi possível criar %s: %s\n", pasta.c_str(), ec.message().c_str());
        return 1;
    }
    const auto faixas = zunda::testing::conjuntoDeAvaliacao(pequeno);
    int falhas = 0;
    for (const auto& d : faixas) {
        std::fprintf(stderr, "%s\n", d.nome.c_str());
        const std::string erro = zunda::testing::gravarFaixaDeAvaliacao(pasta, d);
        if (!erro.empty()) {
            std::fprintf(stderr, "  falhou: %s\n", erro.c_str());
            ++falhas;
        }
    }
    return falhas ? 1 : 0;
}
