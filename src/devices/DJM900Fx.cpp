// The BEAT FX as the mixer model hands it to the sound: the routing of CH
// SELECT and the insert's configuration, both read from the panel's values.
#include <string>

#include "devices/DJM900.h"

namespace zunda::devices {

engine::djm::RotaFx DJM900::rotaFx() const {
    engine::djm::RotaFx r;
    const std::string canal = texto("fxcanal");
    for (int c = 1; c <= 4; ++c) {
        const std::string lado = texto("assign", c);
        r.canais[static_cast<std::size_t>(c - 1)] =
            canal == std::to_string(c) || (canal == "XF-A" && lado == "A") || (canal == "XF-B" && lado == "B");
    }
    r.mic = canal == "MIC";
    r.master = canal == "MASTER";
    return r;
}

engine::djm::ConfiguracaoBeat DJM900::configuracaoFx(bool reiniciar) const {
    const BeatAtual b = beatAtual();
    engine::djm::ConfiguracaoBeat e;
    e.efeito = b.efeito;
    e.bpm = b.bpm;
    e.beats = b.fracao.value_or(1);  // the percentage effects run on one beat
    e.T = 60 / e.bpm * e.beats;
    if (const double* pct = comoNumero(b.beat)) e.pct = *pct;
    e.nivel = b.nivel;
    e.on = b.ligado && ligado();
    e.bandas = {b.freq.low, b.freq.mid, b.freq.hi};
    e.reiniciar = reiniciar;
    return e;
}

}  // namespace zunda::devices
