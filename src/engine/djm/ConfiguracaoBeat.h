#pragma once
// What the DJM panel tells its BEAT FX: the configuration of the insert at
// every change, and which sources CH SELECT sends through it.
//
// Thread rules: plain values, any thread.

#include <array>
#include <optional>
#include <string>

namespace zunda::engine::djm {

// FX FREQUENCY: which bands enter the effect.
struct BandasFx {
    bool low = true, mid = true, hi = true;
    bool operator==(const BandasFx&) const = default;
};

// What the panel passes at every change.
struct ConfiguracaoBeat {
    std::string efeito = "echo";  // an id of the 14 BEAT FX
    double T = 0.46875;           // the step's length, seconds (one beat for the percentage effects)
    double bpm = 128;
    double beats = 1;           // the beat fraction (1 for the percentage effects)
    std::optional<double> pct;  // REVERB's or PITCH's percentage
    double nivel = 0.5;         // LEVEL/DEPTH, 0..1
    bool on = false;            // ON/OFF pressed and the mixer powered
    BandasFx bandas;
    bool reiniciar = false;  // the change was to ON/OFF, the step or the effect
};

// The sources that pass through the insert (the others stay dry).
struct RotaFx {
    std::array<bool, 4> canais{};  // channels 1 to 4
    bool mic = false;
    bool master = false;
    bool operator==(const RotaFx&) const = default;
};

}  // namespace zunda::engine::djm
