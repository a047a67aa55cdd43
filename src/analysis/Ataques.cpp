#include "analysis/Ataques.h"

#include <algorithm>
#include <cmath>

#include "analysis/Tempo.h"

namespace zunda::analysis {

Ataques::Ataques(double sr, std::size_t quadrosPrevistos)
    : sr_(sr), a_(coef(150, sr)), ah_(coef(6000, sr)), am1_(coef(1000, sr)), am2_(coef(5000, sr)) {
    env_.reserve(quadrosPrevistos / kHop);
    graves_.reserve(quadrosPrevistos / kHop);
    medios_.reserve(quadrosPrevistos / kHop);
    agudos_.reserve(quadrosPrevistos / kHop);
    fino_.reserve(quadrosPrevistos / kHopFino);
}

void Ataques::fecharQuadro() {
    const double low = std::sqrt(e_.sl / kHop), high = std::sqrt(e_.sh / kHop), mid = std::sqrt(e_.sm / kHop);
    const double subLow = std::max(0.0, low - prevLow_), subHigh = std::max(0.0, high - prevHigh_);
    const double v = 2.5 * subLow + subHigh;
    env_.push_back(v);
    graves_.push_back(static_cast<float>(subLow));
    medios_.push_back(static_cast<float>(std::max(0.0, mid - prevMid_)));
    agudos_.push_back(static_cast<float>(subHigh));
    prevLow_ = low;
    prevHigh_ = high;
    prevMid_ = mid;
    maior_ = std::max(maior_, v);
    e_.sl = e_.sh = e_.sm = 0;
    n_ = 0;
}

void Ataques::fecharFino() {
    fino_.push_back(static_cast<float>(e_.sf / kHopFino));
    e_.sf = 0;
    nFino_ = 0;
}

void Ataques::concluir() {
    if (maior_ > 0)
        for (double& v : env_)
            v /= maior_;
    maior_ = 0;  // concluding twice changes nothing
}

}  // namespace zunda::analysis
