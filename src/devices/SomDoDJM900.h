#pragma once
// Where the mixer's controls meet its sound: every control and cable change,
// by code or by the student, reaches the linked SomDjm through one table, and
// linking applies every control once in the order the path is built. The BEAT
// FX is reapplied as a whole (routing, insert, the DUB ECHO tempo).
//
// Thread rules: UI thread only.

#include <string>
#include <string_view>

#include "devices/BeatFxDJM900.h"
#include "devices/CabosDJM900.h"
#include "devices/ValoresDJM900.h"

namespace zunda::engine::djm {
class SomDjm;
}

namespace zunda::devices {

class SomDoDJM900 {
public:
    SomDoDJM900(const ValoresDJM900& valores, const CabosDJM900& cabos, const BeatFxDJM900& beatFx)
        : valores_(valores), cabos_(cabos), beatFx_(beatFx) {}

    // Links the sound (nullptr unlinks) and applies every control and cable.
    void ligar(engine::djm::SomDjm* som);
    engine::djm::SomDjm* som() const { return som_; }

    // One control; canal 0 is all four channels of a per-channel id.
    void aplicar(std::string_view controle, int canal);
    void aplicarCabo(const std::string& jack);
    // `reiniciar`: the change was to ON/OFF, the step or the effect.
    void aplicarFx(bool reiniciar = false);

private:
    const ValoresDJM900& valores_;
    const CabosDJM900& cabos_;
    const BeatFxDJM900& beatFx_;
    engine::djm::SomDjm* som_ = nullptr;
};

}  // namespace zunda::devices
