#pragma once
// Energy 1..10 on a fixed scale and the track's sections, found from the level
// of 8-bar phrases on the beat grid.
//
// Thread rules: pure, any thread.

#include <span>
#include <string>
#include <vector>

namespace zunda::analysis {

struct Secao {
    double ms = 0;     // start, milliseconds from the start of the track
    std::string nome;  // "Intro", "Break", "Drop", "Subida" or "Outro"

    bool operator==(const Secao&) const = default;
};

struct EnergiaESecoes {
    int energia = 0;  // 1..10; 0 when the track has no tempo
    std::vector<Secao> secoes;
};

EnergiaESecoes energiaESecoes(std::span<const float> x, double sr, double bpm, double primeiroMs);

}  // namespace zunda::analysis
