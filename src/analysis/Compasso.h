#pragma once
// Where bar 1 is. The grid's first line is wherever the beat's phase first
// falls in the file, often before the music starts and rarely on a downbeat;
// a player counting bars from there shows every bar, loop and phrase one to
// three beats off. The downbeat is read from the music on the beat grid:
// chords and bass notes change on the bar line, the kick of a broken beat
// lands on beat 1 and, where the pattern has a backbeat, the snare or clap on
// 2 and 4. Where the chords change on every other bar of four lines only, the
// grid runs at twice the music's beat and the bar is eight lines. Bar 1 is
// then the first downbeat at or after the start of the music.
//
// Thread rules: pure, any thread.

#include <span>

namespace zunda::analysis {

class Ataques;
class CromaCurto;

struct Compasso {
    double primeiro = 0;  // samples: beat 1 of the first bar at or after the music's start
    int fase = 0;         // which line of the grid, counted from its first (mod 4), is beat 1
    int linhas = 4;       // grid lines per bar of the music: 8 where the grid runs at twice its beat
};

// `primeiro` and `periodo`: the grid's first line and its period, in samples;
// `inicioDaMusica`: samples. `metadeDoPulso`: the grid is at half the music's
// beat (a tempo above the display range, shown halved), so the music's bars
// are two lines long and beat 1 goes on the first of them after the start.
Compasso acharCompasso(const Ataques& ataques, const CromaCurto& croma, double primeiro, double periodo,
                       double inicioDaMusica, bool metadeDoPulso = false);

// Where the music starts, in samples: the first 50 ms block within 30 dB of
// the full parts' level. `rms`: the RMS per block of `bloco` samples.
double inicioDaMusica(std::span<const double> rms, double bloco);

}  // namespace zunda::analysis
