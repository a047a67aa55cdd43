#pragma once
// Musical key of a track: a chromagram correlated with the 24 Krumhansl-Kessler
// key profiles, reported as a note name and a Camelot code.
//
// Thread rules: pure, any thread.

#include <array>
#include <span>
#include <string>

namespace zunda::analysis {

// The key record kept in the track record as `tom`.
struct Tom {
    std::string nome = "C";  // tonic's note name, "m" appended for minor: "Am", "C#", "F#m"
    int tonica = 0;          // pitch class 0..11, 0 = C
    bool menor = false;
    std::string camelot = "8B";  // 1..12 then "A" (minor) or "B" (major)
    double confianca = 0;        // 0..1: how clearly the best key beat the second

    bool operator==(const Tom&) const = default;
};

extern const std::array<const char*, 12> NOMES_DAS_NOTAS;  // sharps only
extern const std::array<double, 12> MAIOR;                 // Krumhansl-Kessler major profile
extern const std::array<double, 12> MENOR;                 // Krumhansl-Kessler minor profile

// The exact (fractional) MIDI note number of a frequency in Hz: 69 is A 440.
double notaExata(double f);

// Camelot code of a key, "8B" for C major, "5A" for C minor.
std::string camelotDe(int tonica, bool menor);

// Pearson's correlation of a 12-value chroma with the profile of a key.
double correlacaoComTom(const std::array<double, 12>& chroma, int tonica, bool menor);

// Picks the key whose rotated profile correlates best with a 12-value chroma.
// Ties go to the lower tonic, then to major.
Tom escolherTom(const std::array<double, 12>& chroma);

// The Zunda Key detector (harmonic salience), the one the collection uses.
Tom detectarTomZunda(std::span<const float> x, double sr);

// The plain chromagram detector, kept for comparison.
Tom detectarTom(std::span<const float> x, double sr);

}  // namespace zunda::analysis
