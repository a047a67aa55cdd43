#include "devices/TransicaoDeLuz.h"

#include <algorithm>

namespace zunda::devices {

double TransicaoDeLuz::atualizar(bool aceso, double agoraMs) {
    const double dt = ultimoMs_ < 0 ? 0 : std::max(0.0, agoraMs - ultimoMs_);
    ultimoMs_ = agoraMs;
    const double passo = duracaoMs_ > 0 ? dt / duracaoMs_ : 1;
    nivel_ = aceso ? std::min(1.0, nivel_ + passo) : std::max(0.0, nivel_ - passo);
    return nivel_;
}

}  // namespace zunda::devices
