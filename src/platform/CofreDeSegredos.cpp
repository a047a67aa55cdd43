#include "platform/CofreDeSegredos.h"

namespace zunda::platform {

void CofreNaMemoria::ler(const std::string& nome, AoLer aoLer) {
    auto it = valores.find(nome);
    aoLer(it == valores.end() ? std::nullopt : std::optional<std::string>(it->second), {});
}

void CofreNaMemoria::gravar(const std::string& nome, const std::string& valor, AoGravar aoGravar) {
    valores[nome] = valor;
    if (aoGravar) aoGravar({});
}

void CofreNaMemoria::apagar(const std::string& nome, AoGravar aoGravar) {
    valores.erase(nome);
    if (aoGravar) aoGravar({});
}

}  // namespace zunda::platform
