#pragma once
// Small numeric rules shared by the analyses.

#include <cmath>

namespace zunda::analysis {

// To the nearest integer, halves upward (2.5 → 3, -2.5 → -2), as every
// conversion of the analysis rounds.
inline double arredondar(double x) {
    const double r = std::floor(x);
    return x - r >= 0.5 ? r + 1 : r;
}

inline int arredondarInt(double x) {
    return static_cast<int>(arredondar(x));
}

}  // namespace zunda::analysis
