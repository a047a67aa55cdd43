// gerar-avaliacao PASTA [--pequeno | --semente N]: writes the analysis's
// evaluation tracks (audio and NAME.verdade.json beside it) for `zunda-cli
// avaliar PASTA`. --semente draws a held-out set of its own instead of the
// fixed one, for checking the detectors on tracks nobody tuned them to.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "FaixasDeAvaliacao.h"

int main(int argc, char** argv) {
    constexpr const char* kUso = "uso: gerar-avaliacao PASTA [--pequeno | --semente N]\n";
    if (argc < 2 || argv[1][0] == '-') {  // --help, or an option where the folder goes
        std::fprintf(argc >= 2 && std::strcmp(argv[1], "--help") == 0 ? stdout : stderr, "%s", kUso);
        return argc >= 2 && std::strcmp(argv[1], "--help") == 0 ? 0 : 2;
    }
    const std::filesystem::path pasta = argv[1];
    std::vector<zunda::testing::DescricaoDaFaixa> faixas;
    if (argc == 2) {
        faixas = zunda::testing::conjuntoDeAvaliacao(false);
    } else if (argc == 3 && std::strcmp(argv[2], "--pequeno") == 0) {
        faixas = zunda::testing::conjuntoDeAvaliacao(true);
    } else if (argc == 4 && std::strcmp(argv[2], "--semente") == 0) {
        char* fim = nullptr;
        const unsigned long s = std::strtoul(argv[3], &fim, 10);
        if (fim == argv[3] || *fim != '\0' || s == 0 || s > 1000000) {
            std::fprintf(stderr, "gerar-avaliacao: --semente quer um número de 1 a 1000000\n%s", kUso);
            return 2;
        }
        faixas = zunda::testing::conjuntoSorteado(static_cast<std::uint32_t>(s));
    } else {
        std::fprintf(stderr, "%s", kUso);
        return 2;
    }
    std::error_code ec;
    std::filesystem::create_directories(pasta, ec);
    if (ec) {
        std::fprintf(stderr, "não foi possível criar %s: %s\n", pasta.c_str(), ec.message().c_str());
        return 1;
    }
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
