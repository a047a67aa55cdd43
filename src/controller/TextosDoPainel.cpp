#include "controller/TextosDoPainel.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace zunda::controller {
namespace {

std::string hex2(int v) {
    static constexpr char kDigitos[] = "0123456789abcdef";
    return {kDigitos[(v >> 4) & 0xF], kDigitos[v & 0xF]};
}

}  // namespace

Pilula textoDaPilula(const Controladora& ctrl) {
    if (ctrl.porta() && ctrl.mapa()) return {*ctrl.porta() + " · " + ctrl.mapa()->nome, true};
    if (ctrl.porta()) return {*ctrl.porta(), true};
    // A mapping chosen, nothing plugged: the pill says so before the mapping.
    if (ctrl.mapa()) return {"sem controladora · mapa " + ctrl.mapa()->nome, false};
    if (ctrl.conectada()) return {"nenhuma controladora plugada", false};
    return {"controladora desligada", false};
}

std::string textoDaLigacao(const Mapa* mapa, const std::string& acao) {
    if (!mapa) return "—";
    const auto& cs = mapa->controles;
    const auto c = std::find_if(cs.begin(), cs.end(), [&](const Controle& x) { return x.acao == acao; });
    if (c == cs.end()) return "—";
    std::string texto = std::string(c->st == 0x90 ? "nota" : "CC") + " ";
    // At least two hexadecimal digits; an imported file may hold wider numbers.
    char numero[16];
    std::snprintf(numero, sizeof numero, c->d1 < 0 ? "-%02x" : "%02x",
                  static_cast<unsigned>(std::abs(static_cast<long>(c->d1))));
    texto += numero;
    texto += " · canal " + std::to_string(c->ch + 1);
    if (c->lsb) texto += " · 14 bits";
    return texto;
}

std::string textoDaOpcao(const Mapa& mapa) {
    return mapa.nome + " (" + std::to_string(mapa.controles.size()) + " controles)";
}

std::string bytesEmHex(std::span<const std::uint8_t> bytes) {
    std::string texto;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i) texto += ' ';
        texto += hex2(bytes[i]);
    }
    return texto;
}

std::string avisoDeImportacao(std::size_t controles, std::size_t fora) {
    std::string texto = "Importado: " + std::to_string(controles) + " controles";
    if (fora > 0) {
        texto += "; " + std::to_string(fora) + " ficaram de fora (script ou função que o Zunda DJ ainda não tem)";
    }
    return texto + ".";
}

}  // namespace zunda::controller
