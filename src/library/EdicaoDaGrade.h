#pragma once
// Fixing a track's beat grid by hand: ×2 and ÷2 for a tempo found at the
// wrong octave, a tempo tapped or typed, bar 1 moved by a beat, the whole grid
// nudged by milliseconds, and a lock that keeps a good grid from being touched.
//
// Design notes
// - The grid is three numbers of the record: the tempo, the first line
//   (`primeiroMs`, where the music's beats begin) and bar 1
//   (`compassoMs`). Every edit keeps them consistent: bar 1 on a line, never
//   before the first line, the first line never before 0.
// - A tempo change keeps bar 1 where it is: the DJ's downbeat is the anchor,
//   and the first line moves to the earliest of the new lines in phase with it.
// - An edited grid is the DJ's (`gradeFixa`): a new analysis of the file
//   keeps it, as it keeps hand-set hot cues. A locked grid (`gradeTravada`)
//   refuses every edit but unlocking, and is kept by an analysis too.
//
// Thread rules: pure functions over a record; TempoPorTap is a plain value.

#include <cstddef>
#include <optional>
#include <vector>

#include "library/Faixa.h"

namespace zunda::library {

// The tempi a grid may take, BPM (what the stick's grid can carry, with room).
inline constexpr double kBpmMinimoDaGrade = 20;
inline constexpr double kBpmMaximoDaGrade = 400;

// Each returns false, changing nothing, when the grid is locked, has no
// tempo, or the result would leave the tempo range.
bool dobrarTempo(Faixa& f);
bool metadeDoTempo(Faixa& f);
bool definirTempo(Faixa& f, double bpm);  // rounded to two decimals
// Bar 1 `batidas` beats later (negative: earlier); before the first line it
// lands a bar later instead (the same beat of the bar).
bool moverCompasso(Faixa& f, int batidas);
// Every line `ms` later (negative: earlier).
bool deslocarGrade(Faixa& f, double ms);
// Locks or unlocks; false when it already was so.
bool travarGrade(Faixa& f, bool travada);

// Tempo from taps on the beat: the mean interval of the last taps, once there
// are four; a pause of more than two seconds starts over.
class TempoPorTap {
public:
    static constexpr double kPausaMs = 2000;
    static constexpr std::size_t kToquesMinimos = 4;
    static constexpr std::size_t kToquesGuardados = 9;

    // A tap at `ms` (a steady clock). Returns the tempo once known.
    std::optional<double> tocar(double ms);
    std::size_t toques() const { return toques_.size(); }

private:
    std::vector<double> toques_;
};

}  // namespace zunda::library
