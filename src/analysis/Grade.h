#pragma once
// A grid fitted to the whole track. The comb's tempo is right to a few
// hundredths, which still lets the grid slide tens of milliseconds over a
// three-minute track, and a phase averaged over every beat then sits off at
// both ends. Here every beat's attack is found near its line, and period and
// phase are fitted together to those attacks by a robust straight line: beats
// without an attack (a break without drums) or with a stray one (a fill) count
// for nothing. A live band's tempo is no straight line at all: where the beats
// of each stretch of the track fall against the grid tells a drifting tempo
// from a steady one.
//
// Thread rules: pure, any thread.

#include <span>
#include <vector>

namespace zunda::analysis {

struct AjusteDaGrade {
    double periodo = 0;       // samples per beat
    double fase = 0;          // samples: where beat 0 of the line lies (any beat of the grid)
    int ataques = 0;          // beats whose attack lies within 10 ms of the line
    double espalhamento = 0;  // samples: the median distance of the attacks from the line
};

struct DerivaDoAndamento {
    bool varia = false;  // the beats wander more than 23 ms from any steady grid, stretch after stretch
    // When it does: the standard deviation of the tempo of stretches of 16 s,
    // in BPM at the level of the period given.
    double variacaoBpm = 0;
    // And the track's average period over the stretches with clear beats, in
    // frames (0 when it does not drift): what a DJ counts as its tempo.
    double periodoMedio = 0;
};

// `fino`: mean square per `hop` samples. `periodo` and `fase` (samples): the
// seed, close enough that the beats' attacks lie within a tenth of a beat of
// its lines near the start. Returns the seed itself when too few attacks are found.
AjusteDaGrade ajustarGrade(std::span<const float> fino, int hop, double sr, double periodo, double fase);

// The period (samples) to a few microseconds: the track against itself a
// bar, two bars, four... later, each lag read where the last one predicts it.
// A produced track repeats its bars exactly, so the lag at which the whole
// track best matches itself 64 bars on is 64 bars long, whatever drums play,
// how their attacks look or where the sections change. `periodo` is the seed,
// right to a few hundredths of a percent; returned as is when the track is
// too short or does not repeat that close to it.
double periodoPelaRepeticao(std::span<const float> fino, int hop, double periodo);

// Whether the tempo drifts: `env` the onset envelope at `fps` frames per
// second, `periodo` and `fase` the grid in frames. Each stretch's beats are
// read at its own period, up to 4 % either side of the grid's.
DerivaDoAndamento derivaDoAndamento(std::span<const double> env, double fps, double periodo, double fase);

}  // namespace zunda::analysis
