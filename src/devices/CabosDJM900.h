#pragma once
// The rear panel's cables: which jacks are plugged, and so whether the mixer
// has power. At start power and MASTER 1 are plugged, the booth and the
// microphones when they exist, and of each channel's jacks the one its source
// is plugged into.
//
// Thread rules: UI thread only.

#include <array>
#include <map>
#include <string>

#include "devices/Geometria.h"
#include "devices/TabelasDJM900.h"

namespace zunda::devices {

struct OrigemDosCabos {
    std::array<std::string, 4> ligacao{"CD", "CD", "CD", "CD"};  // any case
    bool temBooth = false;
    bool temMic = false;
    bool temMic2 = false;
};

class CabosDJM900 {
public:
    explicit CabosDJM900(const OrigemDosCabos& origem);

    bool plugado(const std::string& jack) const;
    // False (and nothing changes) for a jack that is not on the panel.
    bool plugar(const std::string& jack, bool sim);
    // Power: AC IN and POWER both plugged.
    bool ligado() const { return plugado("ac") && plugado("power"); }
    // Where the POWER lever sits (rear panel, mm): up when on.
    double alavancaPowerY() const {
        return plugado("power") ? djm::kPowerAlavancaLigadaY : djm::kPowerAlavancaDesligadaY;
    }
    const std::map<std::string, bool>& mapa() const { return mapa_; }

    // The jack whose touch area holds a point of the rear panel, or null.
    static const djm::Jack* jackEm(Ponto p);

private:
    std::map<std::string, bool> mapa_;
};

}  // namespace zunda::devices
