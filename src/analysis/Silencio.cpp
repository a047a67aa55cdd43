#include "analysis/Silencio.h"

#include <algorithm>
#include <cmath>

namespace zunda::analysis {

double NivelRms::dbfs() const {
    if (n_ == 0) return -200;
    const double rms = std::sqrt(soma_ / static_cast<double>(n_));
    return rms > 0 ? std::max(-200.0, 20 * std::log10(rms)) : -200;
}

double nivelRmsDbfs(std::span<const float> x) {
    NivelRms n;
    for (float v : x)
        n.amostra(v);
    return n.dbfs();
}

bool silencioso(std::span<const float> x) {
    return nivelRmsDbfs(x) < kPisoDeSilencioDbfs;
}

}  // namespace zunda::analysis
