#include "devices/DesenhoDJM900.h"

#include <cmath>
#include <numbers>

namespace zunda::devices::djm {

namespace {
constexpr double kEspacoColunas = 3.2;
constexpr double kMolduraAlem = 0.6;
constexpr double kMargemDaTela = 2;
}  // namespace

const std::array<std::string_view, SEGMENTOS.size()>& CORES_DOS_SEGMENTOS() {
    static const auto cores = [] {
        std::array<std::string_view, SEGMENTOS.size()> c{};
        for (std::size_t i = 0; i < SEGMENTOS.size(); ++i)
            c[i] = SEGMENTOS[i] <= 0 ? kVerdeMedidor : (SEGMENTOS[i] <= 4 ? kAmbarMedidor : kVermelhoMedidor);
        return c;
    }();
    return cores;
}

int segmentosAcesos(double nivelDb) {
    int n = 0;
    for (double s : SEGMENTOS)
        if (s <= nivelDb) ++n;
    return n;
}

Caixa caixaDoSegmento(double x, int i) {
    const double passo = (kMedidorBase - kMedidorTopo) / static_cast<double>(SEGMENTOS.size());
    const double y = ySegmento(i);
    const double meia = (passo - kSegmentoFolga) / 2;
    return {x - kMedidorLargura / 2, y - meia, x + kMedidorLargura / 2, y + meia};
}

Caixa molduraDoMedidor(double x) {
    return Caixa{x - kMedidorLargura / 2, kMedidorTopo, x + kMedidorLargura / 2, kMedidorBase}.crescida(kMolduraAlem);
}

LugarDoNome lugarDoNome(const Entrada& e, std::size_t i) {
    if (e.nomesEmColunas) {
        const std::size_t n = e.posicoes.size();
        const std::size_t metade = (n + 1) / 2;
        const double meio = (static_cast<double>(metade) - 1) / 2;
        if (i < metade) {
            // Left column, reading upwards: the first position at the bottom.
            const double y = e.centro.y + (meio - static_cast<double>(i)) * kEspacoColunas;
            return {{e.centro.x - e.raioNomes, y}, Ancora::direita, e.tamanhoNomes};
        }
        const double y = e.centro.y + (static_cast<double>(i - metade) - meio) * kEspacoColunas;
        return {{e.centro.x + e.raioNomes, y}, Ancora::esquerda, e.tamanhoNomes};
    }
    const double a = e.angulos[i] * std::numbers::pi / 180;
    return {{e.centro.x + e.raioNomes * std::sin(a), e.centro.y - e.raioNomes * std::cos(a)},
            Ancora::centro,
            e.tamanhoNomes};
}

double yDaLinhaDaTela(int linha) {
    const double altura = (kTelaFx.altura() - 2 * kMargemDaTela) / 3;
    return kTelaFx.y0 + kMargemDaTela + (linha + 0.5) * altura;
}

}  // namespace zunda::devices::djm
