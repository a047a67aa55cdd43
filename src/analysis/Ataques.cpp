#include "analysis/Ataques.h"

#include <algorithm>
#include <cmath>

#include "analysis/Tempo.h"

namespace zunda::analysis {

Ataques::Ataques(double sr, std::size_t quadrosPrevistos) : sr_(sr), a_(coef(150, sr)), ah_(coef(6000, sr)) {
    env_.reserve(quadrosPrevistos / kHop);
    fino_.reserve(quadrosPrevistos / kHopFino);
}

void Ataques::fecharQuadro() {
    const double low = std::sqrt(sl_ / kHop), high = std::sqrt(sh_ / kHop);
    const double v = 2.5 * std::max(0.0, low - prevLow_) + std::max(0.0, high - prevHigh_);
    env_.push_back(v);
    prevLow_ = low;
    prevHigh_ = high;
    maior_ = std::max(maior_, v);
    sl_ = sh_ = 0;
    n_ = 0;
}

void Ataques::fecharFino() {
    fino_.push_back(static_cast<float>(sf_ / kHopFino));
    sf_ = 0;
    nFino_ = 0;
}

void Ataques::concluir() {
    if (maior_ > 0)
        for (double& v : env_)
            v /= maior_;
    maior_ = 0;  // concluding twice changes nothing
}

}  // namespace zunda::analysis
