#pragma once
// Which level of the music's pulse is the beat. A periodicity detector finds a
// pulse, but a drum'n'bass track at 170 pulses at 85 too, a swung hip-hop
// track at 90 pulses at 180 in its hats, and a dotted riff can make 3/4 or
// 2/3 of the beat look periodic. The evidence is in the drums:
//  - the family of the beat's period (its halvings and doublings, from the
//    sixteenth to two bars) is where each band repeats with itself; a
//    neighbouring level's family (4/3, 4/5 or 2/3 of the beat) misses most of it;
//  - the beat carries onsets on (nearly) every line, more than a grid at 2/3,
//    3/4, 4/5 or their inverses does (those land on off-beats half the time);
//  - the backbeat: the snare or clap falls on every other beat (2 and 4), and
//    in half-time music on every fourth; when it falls on every line of a grid,
//    that grid is twice too slow, on every fourth line, twice too fast;
//  - without a snare, a kick on every beat (four on the floor) marks the beat;
//  - and failing both, hats rising on every line and never between them are
//    the eighths: the grid is twice too fast.
//
// Thread rules: pure, any thread.

#include <span>
#include <vector>

namespace zunda::analysis {

class Ataques;

// How each drum band repeats: the autocorrelation of its rises (kick, snare,
// hats), the mean taken out, each lag averaged over its own terms and scaled
// to 1 at lag 0, up to six seconds. A beat's family of periods (the beat, its
// halvings down to the sixteenth and its doublings up to two bars) is where the
// music repeats: the hats on the eighths, the snare every other beat, the whole
// pattern every bar. A neighbouring level (4/3, 4/5, 2/3 of the beat, or the
// gap between two kicks of a swung pattern) finds one of them at most.
class RepeticaoDasBandas {
public:
    explicit RepeticaoDasBandas(const Ataques& ataques);

    // The mean over the bands that have onsets of their correlation at `lag`
    // frames of the envelope (fractional); 0 beyond six seconds.
    double em(double lag) const;
    // The mean of `em` over the family of `periodo` (frames): the period
    // doubled and halved while it lies between 0.15 s and 6 s.
    double daFamilia(double periodo) const;
    // Within 3 % of `periodo`, where the bands repeat best at one and two
    // periods: those short lags hold the mean period even where the tempo
    // wanders (a live band) and smears the family's long lags.
    double picoPerto(double periodo) const;

private:
    std::vector<std::vector<float>> r_;
    double fps_ = 0;
};

// A period (frames) of the family the music repeats on most, when it is
// clearly ahead of the family of `periodo`; otherwise `periodo`. Of that
// family, the member nearest to `periodo`.
double familiaMaisRepetida(const RepeticaoDasBandas& rep, double periodo);

// Among the period `periodo` (frames of the onset envelope) and its relatives
// at 2/3, 4/5 and 4/3, the one that best fits the music's metre;
// `periodo` itself unless another is clearly ahead. `fps`: the envelope's frames per second.
double periodoMaisSaliente(std::span<const double> env, double periodo, double fps);

// 0.5, 1 or 2: the factor by which the beat's period differs from `periodo`
// (samples), the grid having a line at `fase` (samples). On a wandering tempo
// (a live band) a grid twice too slow is confirmed bar by bar, each bar at
// its own phase.
double fatorDoNivel(const Ataques& ataques, double periodo, double fase);

// Whether the kick and the snare fall between the lines of the grid rather
// than on them: the grid then sits on the off-beats, half a beat off. Failing
// a kick or snare pattern, the kicks that come in after a drumless stretch
// decide, drums entering on a beat.
bool naContraBatida(const Ataques& ataques, double periodo, double fase);

// 0, or the quarters of a beat (1, 2 or 3) by which the lines of the grid
// sit before the drums: the kick, snare and hats together fall clearly more
// on the lines moved that far than on the grid's own (a half-time pattern's
// late kick can pull the grid a sixteenth early).
int quartoDaBatida(const Ataques& ataques, double periodo, double fase);

}  // namespace zunda::analysis
