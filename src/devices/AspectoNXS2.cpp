#include "devices/AspectoNXS2.h"

namespace zunda::devices::nxs2 {

namespace {

// UTF-8 characters: every byte that does not continue a sequence starts one.
double letras(std::string_view texto) {
    double n = 0;
    for (unsigned char c : texto)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

}  // namespace

double larguraDaEtiqueta(std::string_view texto) {
    return letras(texto) * placa::kEtiquetaPorLetra + placa::kFolga;
}

double larguraDoSelo(std::string_view texto) {
    return letras(texto) * placa::kSeloPorLetra + placa::kFolga;
}

double tamanhoDoRotuloGrande(std::string_view rotulo) {
    return rotulo == "CUE" ? 22 : 20;
}

double tamanhoDoRotuloDaPlaca(std::string_view rotulo) {
    return letras(rotulo) > 4 ? 7.5 : 9;
}

Lampada lampadaDe(const Controle& c) {
    switch (c.tipo) {
        case Tipo::grande:
        case Tipo::loop:
        case Tipo::pad:
        case Tipo::moldura:
            return Lampada::anel;
        case Tipo::domo:
        case Tipo::anel:
            return Lampada::led;
        case Tipo::placa:
            return Lampada::placa;
        case Tipo::cdomo:
            // A dark chrome dome carries an LED only when its row names a light.
            return c.luzDada.empty() ? Lampada::nenhuma : Lampada::led;
        default:
            return Lampada::nenhuma;
    }
}

}  // namespace zunda::devices::nxs2
