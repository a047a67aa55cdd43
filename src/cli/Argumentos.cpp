#include "cli/Argumentos.h"

#include <cmath>

namespace zunda::cli {

std::optional<std::string> Argumentos::opcao(const std::string& nome) const {
    auto it = opcoes.find(nome);
    if (it == opcoes.end()) return std::nullopt;
    return it->second;
}

Argumentos lerArgumentos(const std::vector<std::string>& palavras, const std::set<std::string>& comValor,
                         const std::set<std::string>& marcasAceitas) {
    Argumentos a;
    bool soPosicionais = false;
    for (std::size_t i = 0; i < palavras.size(); ++i) {
        const std::string& p = palavras[i];
        if (soPosicionais || p.size() < 3 || p.rfind("--", 0) != 0) {
            if (p == "--") {
                soPosicionais = true;
                continue;
            }
            a.posicionais.push_back(p);
            continue;
        }
        const std::string nome = p.substr(2);
        if (comValor.count(nome)) {
            if (i + 1 >= palavras.size()) {
                a.erro = p + " precisa de um valor";
                return a;
            }
            a.opcoes[nome] = palavras[++i];
            a.repetidas[nome].push_back(palavras[i]);
        } else if (marcasAceitas.count(nome)) {
            a.marcas.insert(nome);
        } else {
            a.erro = "opção desconhecida: " + p;
            return a;
        }
    }
    return a;
}

std::vector<std::string> Argumentos::todas(const std::string& nome) const {
    auto it = repetidas.find(nome);
    return it == repetidas.end() ? std::vector<std::string>{} : it->second;
}

std::vector<std::string> dividirPorVirgulas(const std::string& lista) {
    std::vector<std::string> itens;
    std::string atual;
    for (std::size_t i = 0; i < lista.size(); ++i) {
        const char c = lista[i];
        if (c == '\\' && i + 1 < lista.size() && (lista[i + 1] == ',' || lista[i + 1] == '\\')) {
            atual += lista[++i];
        } else if (c == ',') {
            if (!atual.empty()) itens.push_back(std::move(atual));
            atual.clear();
        } else {
            atual += c;
        }
    }
    if (!atual.empty()) itens.push_back(std::move(atual));
    return itens;
}

std::optional<double> numeroDoArgumento(const std::string& s) {
    try {
        std::size_t usados = 0;
        const double v = std::stod(s, &usados);
        if (usados != s.size() || !std::isfinite(v)) return std::nullopt;
        return v;
    } catch (...) {
        return std::nullopt;
    }
}

}  // namespace zunda::cli
