#pragma once
// The DJM panel's control laws: knob positions (0 to 1) into gains and filter
// settings, and the time constants of their approaches. Pure functions, any thread.

#include <string_view>

namespace zunda::engine::djm {

// Time constants of the first-order approaches (seconds).
inline constexpr double kTcTrimEq = 0.008;
inline constexpr double kTcFader = 0.004;  // channel faders and crossfader
inline constexpr double kTcMaster = 0.010;
inline constexpr double kTcSaida = 0.007;  // booth and headphones
inline constexpr double kTcMasterCue = 0.008;
inline constexpr double kTcMic = 0.010;
inline constexpr double kTcCabos = 0.006;    // input gates, power gate, master output
inline constexpr double kTcCor = 0.012;      // the COLOR FX units
inline constexpr double kTcQFiltro = 0.010;  // FILTER's resonance by PARAMETER

// The meter: what it adds to dBFS, where CLIP lights, its floor.
inline constexpr double kRefMedidor = 5;
inline constexpr double kDbClip = 10;
inline constexpr double kDbPiso = -120;
// The master's gain staging, after MASTER LEVEL and before the master meters
// and the limiter (+7.25 dB). With the booth's start (channel fader 0.85,
// MASTER 0.8) a channel reaches the output about 2 dB louder than it entered
// (with the limiter's make-up), so a loud track trimmed to the reference
// loudness (peaks near -3 dBFS) peaks near -1 dBFS at the output instead of
// 10 dB under its source; the master meters read the output's level on the
// channels' scale (0 = -5 dBFS), and the limiter (-1.5 dBFS) acts only when
// they pass +3.5, so nothing clips.
inline constexpr double kEstagioMaster = 2.3014418174085;  // 10^(7.25/20)

// TRIM: unity at the centre, +9 dB at the top, silent at the bottom.
double ganhoTrim(double v) noexcept;
// The TRIM position that gives `db` (the knob's range bounds it: +9 at most).
double trimParaDb(double db) noexcept;
// The automatic gain: the TRIM position that brings a track of `loudness`
// LUFS to `referencia` LUFS.
double trimAutomatico(double loudness, double referencia) noexcept;
// EQ band in dB: −70 (kill) up to 0.02, −26 → 0 below the centre, 0 → +6 above.
double eqDb(double v) noexcept;
// Channel fader by curve 0 (v^2.6), 1 (v^1.6) or 2 (fast rise).
double ganhoFader(double v, int curva) noexcept;

struct LadosCross {
    double a, b;
};
// Crossfader by curve 0 (linear), 1 (constant power), 2 (cut at the ends).
LadosCross ladosCross(double x, int curva) noexcept;
// A channel's side by its assignment "A", "B" or "THRU" (anything else: THRU).
double ganhoPorAssign(const LadosCross& l, std::string_view assign) noexcept;
// "A" → "a", "B" → "b", else "thru": the engine channel's name for it.
std::string_view xfAssignDe(std::string_view assign) noexcept;

// COLOR knob: how far it is turned from the centre, 0 to 1 (full turn either way).
double quantoCor(double v) noexcept;
// Whether an effect at that amount does anything: not within 0.01 of the
// centre (a margin keeps 0.49 and 0.51 on the quiet side despite rounding).
bool corAtiva(double quanto) noexcept;
// FILTER's resonance (Q in dB) of the filter in use, for COLOR v and PARAMETER p.
double qFiltroCor(double v, double p) noexcept;

// Peak of a window in dB (−120 at 0.000001 and below), and its RMS in dB.
double picoDb(const float* x, int n) noexcept;
double rmsDb(const float* x, int n) noexcept;

}  // namespace zunda::engine::djm
