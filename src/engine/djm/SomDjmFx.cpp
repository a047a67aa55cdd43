// The DJM sound's BEAT FX: CH SELECT's routing of the sends and the insert's
// configuration.
#include "engine/djm/SomDjm.h"

namespace zunda::engine::djm {

namespace {
// A source goes through the insert (send open, dry shut) or stays dry.
void rotear(Gain& seco, Gain& envio, bool inserido) {
    const double agora = seco.gain.context().currentTime();
    seco.gain.setTargetAtTime(inserido ? 0.0f : 1.0f, agora, kTcCabos);
    envio.gain.setTargetAtTime(inserido ? 1.0f : 0.0f, agora, kTcCabos);
}
}  // namespace

void SomDjm::setRotaFx(const RotaFx& rota) {
    for (int c = 0; c < kCanais; ++c)
        rotear(faixas[static_cast<std::size_t>(c)]->seco, faixas[static_cast<std::size_t>(c)]->envio,
               rota.canais[static_cast<std::size_t>(c)]);
    rotear(micSeco, micEnvio, rota.mic);
    rotear(secoMaster, envioMaster, rota.master);
}

void SomDjm::configurarFx(const ConfiguracaoBeat& e) {
    beatFx_.configurar(e);
}

}  // namespace zunda::engine::djm
