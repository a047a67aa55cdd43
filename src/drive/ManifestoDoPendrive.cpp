#include "drive/ManifestoDoPendrive.h"

namespace zunda::drive {

namespace {
constexpr std::string_view kCabecalho = "zunda-arquivos 1";
}

ManifestoDoPendrive ManifestoDoPendrive::deTexto(std::string_view texto) {
    ManifestoDoPendrive m;
    bool primeira = true;
    while (!texto.empty()) {
        const std::size_t fim = texto.find('\n');
        std::string_view linha = texto.substr(0, fim);
        texto = fim == std::string_view::npos ? std::string_view{} : texto.substr(fim + 1);
        if (primeira) {
            // Another program's file of that name is not a list of ours.
            if (linha != kCabecalho) return {};
            primeira = false;
            continue;
        }
        if (linha.size() < 3 || linha[1] != ' ' || linha[2] != '/') continue;
        if (linha[0] == '=') m.feitos.emplace(linha.substr(2));
        if (linha[0] == '+') m.pendentes.emplace(linha.substr(2));
    }
    return m;
}

std::string ManifestoDoPendrive::texto() const {
    std::string t(kCabecalho);
    t += '\n';
    for (const std::string& c : feitos)
        t += "= " + c + "\n";
    for (const std::string& c : pendentes)
        t += "+ " + c + "\n";
    return t;
}

}  // namespace zunda::drive
