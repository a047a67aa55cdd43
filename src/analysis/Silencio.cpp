#include "analysis/Silencio.h"

#include <algorithm>
#include <cmath>

namespace zunda::analysis {

double nivelRmsDbfs(std::span<const float> x) {
    if (x.empty()) return -200;
    double soma = 0;  // in double: hours of samples would drown in float rounding
    for (float v : x)
        soma += static_cast<double>(v) * v;
    const double rms = std::sqrt(soma / static_cast<double>(x.size()));
    return rms > 0 ? std::max(-200.0, 20 * std::log10(rms)) : -200;
}

bool silencioso(std::span<const float> x) {
    return nivelRmsDbfs(x) < kPisoDeSilencioDbfs;
}

}  // namespace zunda::analysis
