#pragma once
// The controller vocabulary: the factory mappings of the Pioneer DJ DDJ-FLX4
// and DDJ-400 (written from the maker's published MIDI message list) and the
// actions offered for LEARN.
//
// Thread rules: constant data; any thread.

#include <string>
#include <vector>

#include "controller/Mapa.h"

namespace zunda::controller {

// One action offered in the LEARN table. `tipo` `botao` learns it as a button;
// any other value lets the type be inferred from the message.
struct AcaoAprendivel {
    std::string id;
    std::string nome;
    std::string tipo;
};

// The 93 controls both factory mappings share: deck 1, deck 2, then the five
// global controls.
const std::vector<Controle>& controlesDeFabrica();

// "Pioneer DDJ-FLX4" then "Pioneer DDJ-400"; the first is the one active at start-up.
extern const std::vector<Mapa> MAPAS_DE_FABRICA;

// The 44 actions of the LEARN table, in order.
extern const std::vector<AcaoAprendivel> ACOES;

}  // namespace zunda::controller
