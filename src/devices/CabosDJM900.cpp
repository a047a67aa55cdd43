#include "devices/CabosDJM900.h"

#include "platform/Texto.h"

namespace zunda::devices {

CabosDJM900::CabosDJM900(const OrigemDosCabos& origem) {
    mapa_ = {{"ac", true},
             {"power", true},
             {"master1", true},
             {"master2", false},
             {"booth", origem.temBooth},
             {"rec", false},
             {"digout", false},
             {"send", false},
             {"return", false},
             {"mic1", origem.temMic},
             {"mic2", origem.temMic2},
             {"gnd", false},
             {"link", false},
             {"usb", false}};
    for (int c = 1; c <= 4; ++c) {
        const std::string base = "ch" + std::to_string(c) + "-";
        const std::string analogica = (c == 2 || c == 3) ? "phono" : "line";
        const std::string ligacao = platform::minusculas(origem.ligacao[static_cast<size_t>(c - 1)]);
        for (const std::string& j : {std::string("digital"), std::string("cd"), analogica})
            mapa_[base + j] = ligacao == j;
    }
}

bool CabosDJM900::plugado(const std::string& jack) const {
    const auto it = mapa_.find(jack);
    return it != mapa_.end() && it->second;
}

bool CabosDJM900::plugar(const std::string& jack, bool sim) {
    const auto it = mapa_.find(jack);
    if (it == mapa_.end()) return false;
    it->second = sim;
    return true;
}

const djm::Jack* CabosDJM900::jackEm(Ponto p) {
    for (const djm::Jack& j : djm::JACKS())
        if (j.toque().contem(p)) return &j;
    return nullptr;
}

}  // namespace zunda::devices
