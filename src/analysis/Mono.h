#pragma once
// Mixing decoded channels down to the one channel the analysis reads.
//
// Thread rules: pure, any thread.

#include <cstddef>
#include <span>
#include <vector>

namespace zunda::analysis {

// The average of any number of equally long channels, sample by sample.
std::vector<float> mono(const std::vector<std::vector<float>>& canais);

// (left + right) * 0.5 per frame, right being the second channel or the first
// again for a mono file; further channels are ignored. What the decks and the
// collection hand to the analysis.
std::vector<float> monoEsquerdaDireita(const std::vector<std::vector<float>>& canais);
// The same over `n` frames of planar channels into `saida` (room for n).
void monoEsquerdaDireita(std::span<const float* const> canais, std::size_t n, float* saida);

}  // namespace zunda::analysis
