#include "analysis/Mono.h"

#include <algorithm>

namespace zunda::analysis {

std::vector<float> mono(const std::vector<std::vector<float>>& canais) {
    if (canais.empty()) return {};
    std::size_t n = canais.front().size();
    for (const auto& c : canais)
        n = std::min(n, c.size());
    std::vector<float> y(n);
    const auto k = static_cast<double>(canais.size());
    for (std::size_t i = 0; i < n; ++i) {
        double s = 0;
        for (const auto& c : canais)
            s += c[i];
        y[i] = static_cast<float>(s / k);
    }
    return y;
}

std::vector<float> monoEsquerdaDireita(const std::vector<std::vector<float>>& canais) {
    if (canais.empty()) return {};
    const std::vector<float>& l = canais[0];
    const std::vector<float>& r = canais.size() > 1 ? canais[1] : canais[0];
    const std::size_t n = std::min(l.size(), r.size());
    std::vector<float> y(n);
    const float* const lr[2] = {l.data(), r.data()};
    monoEsquerdaDireita(lr, n, y.data());
    return y;
}

void monoEsquerdaDireita(std::span<const float* const> canais, std::size_t n, float* saida) {
    if (canais.empty()) return;
    const float* l = canais[0];
    const float* r = canais.size() > 1 ? canais[1] : canais[0];
    for (std::size_t i = 0; i < n; ++i)
        saida[i] = static_cast<float>((static_cast<double>(l[i]) + r[i]) * 0.5);
}

}  // namespace zunda::analysis
