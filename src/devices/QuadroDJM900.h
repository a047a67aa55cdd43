#pragma once
// One display frame of the mixer, beyond its controls' values: the lit
// segments of every meter, each button's light on its way to lit or dark
// (80 ms fades), the MIC lamp, the BEAT FX screen's fields and power. The
// painter reads it; the frame loop renews it once per frame through the
// panel's `desenhar()`.
//
// Thread rules: UI thread only.

#include <vector>

#include "devices/BeatFxDJM900.h"
#include "devices/MedidoresDJM900.h"
#include "devices/TabelasDJM900.h"

namespace zunda::engine::djm {
class SomDjm;
}

namespace zunda::devices {

class DJM900;

class QuadroDJM900 {
public:
    // Before the first frame: every lamp dark, the meters empty, the screen
    // with its starting text.
    QuadroDJM900();

    // Reads the mixer (and its sound's meters, when given) on the mixer's clock.
    void atualizar(const DJM900& mixer, engine::djm::SomDjm* som);

    bool ligado = true;
    LeituraDosMedidores medidores;
    bool micAceso = false;
    TelaFx tela = telaFxInicial();

    // A button's light, 0 dark to 1 lit.
    double luz(const djm::Entrada& e) const;
    // Whether a lens is still fading.
    bool emTransicao() const;

private:
    std::vector<double> luzes_;  // by the entry's place in the registry
    double ultimoMs_ = -1;       // the last frame; none before the first
};

}  // namespace zunda::devices
