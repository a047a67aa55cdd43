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
// `graves`, when given: the kick band's rises per hop of `hopGraves` samples;
// then only the beats that carry a kick count, when there are enough of them
// (where the kick plays one beat in four, the hats and claps of the others
// have attacks of their own, and the grid belongs on the kick's).
double faseNoAtaque(std::span<const float> fino, int hop, double sr, double bpm, double fase,
                    std::span<const float> graves = {}, int hopGraves = 0);

}  // namespace zunda::analysis
