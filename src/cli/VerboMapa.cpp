#include "cli/VerboMapa.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iterator>
#include <nlohmann/json.hpp>
#include <ostream>

#include "cli/Argumentos.h"
#include "cli/Json.h"
#include "cli/LerLimitado.h"
#include "controller/ImportarMapa.h"
#include "controller/Mapa.h"

namespace zunda::cli {

namespace {

constexpr const char* kUso = "uso: zunda-cli mapa importar ARQUIVO [--json]";

void imprimir(const controller::MapaImportado& m, std::ostream& saida) {
    saida << m.mapa.nome << "\n";
    saida << "portas:";
    for (const std::string& p : m.mapa.portas)
        saida << (&p == &m.mapa.portas.front() ? " " : ", ") << p;
    if (m.mapa.portas.empty()) saida << " nenhuma";
    saida << "\n" << m.mapa.controles.size() << " controles\n";
    if (!m.mapa.controles.empty()) {
        saida << "  " << std::left << std::setw(5) << "st" << std::setw(4) << "ch" << std::setw(5) << "d1"
              << std::setw(5) << "lsb" << std::setw(24) << "acao"
              << "tipo\n";
    }
    for (const controller::Controle& c : m.mapa.controles) {
        saida << "  " << std::left << std::setw(5) << c.st << std::setw(4) << c.ch << std::setw(5) << c.d1
              << std::setw(5) << (c.lsb ? std::to_string(*c.lsb) : std::string("-")) << std::setw(24) << c.acao
              << c.tipo << "\n";
    }
    if (!m.fora.empty()) {
        saida << m.fora.size() << (m.fora.size() == 1 ? " ficou de fora:\n" : " ficaram de fora:\n");
        for (const std::string& f : m.fora)
            saida << "  " << f << "\n";
    }
}

int importar(const std::vector<std::string>& args, std::ostream& saida, std::ostream& erros) {
    const Argumentos a = lerArgumentos(args, {}, {"json"});
    if (!a.erro.empty() || a.posicionais.size() != 1) {
        erros << "mapa importar: "
              << (!a.erro.empty()         ? a.erro
                  : a.posicionais.empty() ? std::string("falta o arquivo do mapa")
                                          : "argumento a mais: " + a.posicionais[1])
              << "\n"
              << kUso << "\n";
        return 2;
    }
    const auto importado = importarArquivoDeMapa(a.posicionais.front(), "mapa importar", erros);
    if (!importado) return 1;
    if (a.tem("json")) {
        const nlohmann::ordered_json j = {{"mapa", controller::mapaParaJson(importado->mapa)},
                                          {"fora", importado->fora}};
        // Names come from the user's file: never fail on bad UTF-8.
        saida << textoJson(j, 1) << "\n";
        return 0;
    }
    imprimir(*importado, saida);
    return 0;
}

}  // namespace

std::optional<controller::MapaImportado> importarArquivoDeMapa(const std::string& caminho, const char* verbo,
                                                               std::ostream& erros) {
    // Never read past the largest mapping, whatever the file's size claims.
    const std::optional<ArquivoLimitado> lido = lerLimitado(caminho, controller::kMaxBytesDoMapa + 1);
    if (!lido) {
        erros << verbo << ": não consegui ler " << caminho << "\n";
        return std::nullopt;
    }
    try {
        std::error_code ec;
        const std::uintmax_t tamanho = std::filesystem::file_size(caminho, ec);
        controller::conferirTamanhoDoMapa(lido->demais ? std::max<std::uintmax_t>(ec ? 0 : tamanho, lido->texto.size())
                                                       : lido->texto.size());
        const std::string& texto = lido->texto;
        // The format is told by the content first, then by the file's name.
        return controller::importarMapa(std::filesystem::path(caminho).filename().string(), texto);
    } catch (const controller::ErroDeMapa& e) {
        erros << verbo << ": " << e.what() << "\n";
        return std::nullopt;
    }
}

Verbo verboMapa() {
    return {
        "mapa", "mapa importar ARQUIVO [--json]",
        "mostra o mapeamento de controladora que um arquivo traz (Mixxx .midi.xml ou Zunda DJ .json)",
        [](const std::vector<std::string>& args, std::ostream& saida, std::ostream& erros) {
            if (args.empty() || args.front() != "importar") {
                erros << (args.empty() ? "mapa: falta o subcomando" : "mapa: subcomando desconhecido: " + args.front())
                      << "\n"
                      << kUso << "\n";
                return 2;
            }
            return importar({args.begin() + 1, args.end()}, saida, erros);
        }};
}

}  // namespace zunda::cli
