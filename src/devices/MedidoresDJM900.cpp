#include "devices/MedidoresDJM900.h"

#include "devices/DesenhoDJM900.h"
#include "engine/djm/SomDjm.h"

namespace zunda::devices {

LeituraDosMedidores lerMedidores(engine::djm::SomDjm& som, double agora) {
    LeituraDosMedidores l;
    for (int c = 1; c <= 4; ++c)
        l.canais[static_cast<std::size_t>(c - 1)] = som.segmentos(c, agora);
    if (!som.ligado()) return l;
    if (som.clipouMaster(agora, kClipSeguraMs)) {
        l.master = {static_cast<int>(djm::SEGMENTOS.size()), static_cast<int>(djm::SEGMENTOS.size())};
        return l;
    }
    const auto [esq, dir] = som.nivelMasterLR(agora);
    l.master = {djm::segmentosAcesos(esq), djm::segmentosAcesos(dir)};
    return l;
}

}  // namespace zunda::devices
