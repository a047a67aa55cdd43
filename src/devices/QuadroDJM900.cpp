#include "devices/QuadroDJM900.h"

#include "devices/DJM900.h"

namespace zunda::devices {

namespace {
std::size_t indice(const djm::Entrada& e) {
    return static_cast<std::size_t>(&e - djm::REGISTRO().data());
}
}  // namespace

QuadroDJM900::QuadroDJM900() : luzes_(djm::REGISTRO().size(), 0) {}

void QuadroDJM900::atualizar(const DJM900& mixer, engine::djm::SomDjm* som) {
    const double agoraMs = mixer.relogio().now();
    ligado = mixer.ligado();
    medidores = som ? lerMedidores(*som, agoraMs / 1000) : LeituraDosMedidores{};
    micAceso = mixer.lampadaMicAcesa();
    tela = mixer.telaFx();
    const auto& registro = djm::REGISTRO();
    for (std::size_t i = 0; i < registro.size(); ++i) {
        const djm::Tipo t = registro[i].tipo;
        if (t != djm::Tipo::botao && t != djm::Tipo::botaoRedondo) continue;
        // The first frame shows the lamps as they are; later changes fade.
        luzes_[i] = aproximarLampada(luzes_[i], mixer.botaoAceso(registro[i]), ultimoMs_ < 0 ? 0 : agoraMs - ultimoMs_,
                                     ultimoMs_ < 0 ? 0 : kTransicaoLenteMixerMs);
    }
    ultimoMs_ = agoraMs;
}

double QuadroDJM900::luz(const djm::Entrada& e) const {
    const std::size_t i = indice(e);
    return i < luzes_.size() ? luzes_[i] : 0;
}

bool QuadroDJM900::emTransicao() const {
    for (double l : luzes_)
        if (l != 0 && l != 1) return true;
    return false;
}

}  // namespace zunda::devices
