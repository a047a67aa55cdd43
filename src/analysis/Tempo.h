#pragma once
// The one tempo detector of the program: decks and the collection both call
// `detectTempo`, so BPM and grid agree everywhere.
//
// Thread rules: every function here is pure and may run on any thread.

#include <cstddef>
#include <span>
#include <vector>

namespace zunda::analysis {

class Ataques;

// Tempo, first beat and how sure we are. `bpm` 0 means no tempo was found.
struct TempoRecord {
    double bpm = 0;         // two decimals
    double firstBeat = 0;   // samples from the start of the signal (fractional)
    double confidence = 0;  // 0 to 1
    // The tempo really drifts (a live band): the grid is its average, and the
    // local tempo strays from it by `variacaoBpm` (standard deviation).
    bool tempoVaria = false;
    double variacaoBpm = 0;
    // The beat is twice the grid's: music just above the display range (up to
    // 190 BPM), shown halved.
    bool metadeDoPulso = false;
};

// One-pole low-pass coefficient 1 - e^(-2*pi*fc/sr), clamped to 0.0001..1.
// The filter's state s takes each sample v as s += a * (v - s) and is read after that.
double coef(double fc, double sr);

// Onset strength per hop of 512 samples, normalised to 0..1: rises of the
// kick band (weighted 2.5) plus rises of the hats band.
std::vector<double> onsetEnvelope(std::span<const float> x, double sr);

// Tempo of a mono signal. Fewer than 8 s of onset frames gives all zeros.
TempoRecord detectTempo(std::span<const float> x, double sr);

// The same from what was gathered while the signal streamed by (concluded).
TempoRecord tempoDosAtaques(const Ataques& ataques);

}  // namespace zunda::analysis
