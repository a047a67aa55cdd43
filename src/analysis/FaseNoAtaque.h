#pragma once
// Places a beat grid on the attack of the beats. The tempo detector's phase
// comes from onset frames of 512 samples (11.6 ms) and lands late on most
// tracks, later the softer the attacks; a grid that late shows on a player's
// waveform and makes synced decks flam. Once the tempo is known, the level
// around every beat of the grid is folded into one average beat, and the grid
// moves to where that beat starts to rise above the level before it. Only the
// phase moves, never the period.
//
// Thread rules: pure, any thread.

#include <span>

namespace zunda::analysis {

// `fino`: mean square per hop of `hop` samples from the start of the track. `fase`:
// the grid's first beat in samples, `bpm` its tempo. Returns the first beat on
// the attack, a whole sample within the first beat period; `fase` itself when
// the beats show no rise to place it on.
double faseNoAtaque(std::span<const float> fino, int hop, double sr, double bpm, double fase);

}  // namespace zunda::analysis
