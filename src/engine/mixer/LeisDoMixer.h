#pragma once
// The control laws of the mixer and its channels: knob positions (0 to 1,
// 0.5 at the centre) turned into gains, filter settings and crossfader sides.
// Pure functions, any thread. Positions outside 0..1 count as the nearest end,
// so a stray value can never invert a signal or open a filter past its range.

#include <string_view>

namespace zunda::engine {

// Time constants of the exponential approaches (seconds).
inline constexpr double kTcFaderMixer = 0.005;    // channel faders and crossfader
inline constexpr double kTcControleMixer = 0.01;  // every other mixer control
inline constexpr double kTcEfeitoMixer = 0.02;    // the beat effect

// TRIM: 2·v² (0.5 → 0.5, about −6 dB; 1 → 2, about +6 dB).
double ganhoDoTrim(double v) noexcept;
// Channel fader: v^1.6, rising fast at the top of the travel.
double ganhoDoFader(double v) noexcept;
// MASTER LEVEL: v².
double ganhoDoMaster(double v) noexcept;
// EQ band gain in dB: −70 (kill) up to 0.02, −26 dB just above it rising to 0
// at the centre, then up to +9 at the top.
double eqEmDb(double v) noexcept;

// a × (b / a)^k with k clamped to 0..1: a sweep even in log frequency.
double expo(double a, double b, double k) noexcept;

// COLOR: a low-pass and a high-pass in series; left of the centre closes the
// low-pass (22,050 → 220 Hz), right of it opens the high-pass (20 → 9,000 Hz),
// the moving filter's resonance rising from 0.7 to 6.7 (Q in dB).
struct AjusteDeCor {
    double lowpassHz, lowpassQ, highpassHz, highpassQ;
};
AjusteDeCor ajusteDeCor(double v) noexcept;

// Crossfader sides at position x (0 = side A): "sharp" cuts within 0.48..0.52,
// anything else is "mix", constant power.
struct LadosDoCrossfader {
    double a, b;
};
LadosDoCrossfader ladosDoCrossfader(double x, std::string_view curve) noexcept;
// The gain of a channel by its assignment: "a", "b", or 1 for "thru" (or anything else).
double ganhoDoLado(const LadosDoCrossfader& g, std::string_view assign) noexcept;

}  // namespace zunda::engine
