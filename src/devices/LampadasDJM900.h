#pragma once
// Which of the mixer's lamps are lit: a button's lens by its control's value,
// the beat lamps (TAP, ON/OFF) and the MIC lamp by the BEAT FX's free-running
// beat clock. Without power nothing lights, whatever the state.
//
// Thread rules: UI thread only.

#include "devices/BeatFxDJM900.h"
#include "devices/CabosDJM900.h"
#include "devices/TabelasDJM900.h"
#include "devices/ValoresDJM900.h"

namespace zunda::devices {

class LampadasDJM900 {
public:
    LampadasDJM900(const ValoresDJM900& valores, const CabosDJM900& cabos, const BeatFxDJM900& beatFx)
        : valores_(valores), cabos_(cabos), beatFx_(beatFx) {}

    // Whether a button's lens is lit (false for entries that are not buttons).
    bool botaoAceso(const djm::Entrada& e) const;
    bool lampadaMicAcesa() const;

private:
    const ValoresDJM900& valores_;
    const CabosDJM900& cabos_;
    const BeatFxDJM900& beatFx_;
};

}  // namespace zunda::devices
