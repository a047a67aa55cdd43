#pragma once
// What the mixer's level meters show in one frame: the lit segments of the
// four channel meters (before the fader) and of the master's L and R (after
// MASTER LEVEL). Without power nothing lights; within 1 s of a clip a meter
// lights all 15 (CLIP holds).
//
// Thread rules: UI thread only (it reads the sound's lock-free analysers
// through its measuring readers).

#include <array>

namespace zunda::engine::djm {
class SomDjm;
}

namespace zunda::devices {

inline constexpr double kClipSeguraMs = 1000;

struct LeituraDosMedidores {
    std::array<int, 4> canais{};
    std::array<int, 2> master{};  // L, R
    bool operator==(const LeituraDosMedidores&) const = default;
};

// Once per frame; `agora` in seconds on the clock the sound's meters are read on.
LeituraDosMedidores lerMedidores(engine::djm::SomDjm& som, double agora);

}  // namespace zunda::devices
