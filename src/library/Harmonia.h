#pragma once
// The collection's two harmonic-mixing rules: a 0…100 score for what to play
// after a reference track, and the Camelot wheel's compatibility test.
//
// Thread rules: pure, any thread.

#include <string_view>

#include "library/Faixa.h"

namespace zunda::library {

// Score for playing `f` after `ref`: key (40 max) + tempo (35) + energy (25).
// 0 when either is missing, both are the same track, or either has no tempo.
int notaDeMix(const Faixa* ref, const Faixa* f);

// Camelot codes "1A"…"12B": same letter and equal or neighbouring numbers (12
// and 1 are neighbours), or the relative key (same number, other letter).
// False when either code is missing or malformed.
bool compativel(std::string_view a, std::string_view b);

}  // namespace zunda::library
