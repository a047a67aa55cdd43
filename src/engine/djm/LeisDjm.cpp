#include "engine/djm/LeisDjm.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace zunda::engine::djm {

namespace {
double limitar(double v) noexcept {
    return std::clamp(v, 0.0, 1.0);
}
double paraDb(double x) noexcept {
    return x <= 0.000001 ? kDbPiso : 20 * std::log10(x);
}
}  // namespace

double ganhoTrim(double v) noexcept {
    v = limitar(v);
    double db;
    if (v >= 0.5)
        db = (v - 0.5) * 18;
    else if (v <= 0.005)
        db = -120;
    else
        db = 40 * std::log10(v / 0.5);
    return std::pow(10.0, db / 20);
}

double trimParaDb(double db) noexcept {
    if (!std::isfinite(db)) return 0.5;
    if (db >= 0) return std::min(1.0, 0.5 + db / 18);
    // Above the knob's silent end (0.005).
    return std::max(0.0051, 0.5 * std::pow(10.0, db / 40));
}

double trimAutomatico(double loudness, double referencia) noexcept {
    return trimParaDb(referencia - loudness);
}

double eqDb(double v) noexcept {
    v = limitar(v);
    if (v <= 0.02) return -70;
    if (v < 0.5) return -26 * (1 - v / 0.5);
    return 6 * (v - 0.5) / 0.5;
}

double ganhoFader(double v, int curva) noexcept {
    v = limitar(v);
    switch (curva) {
        case 0:
            return std::pow(v, 2.6);
        case 2:
            return 1 - std::pow(1 - v, 5);
        default:
            return std::pow(v, 1.6);
    }
}

LadosCross ladosCross(double x, int curva) noexcept {
    x = limitar(x);
    switch (curva) {
        case 0:
            return {1 - x, x};
        case 2:
            return {x <= 0.97 ? 1.0 : (1 - x) / 0.03, x >= 0.03 ? 1.0 : x / 0.03};
        default:
            return {std::cos(x * std::numbers::pi / 2), std::sin(x * std::numbers::pi / 2)};
    }
}

double ganhoPorAssign(const LadosCross& l, std::string_view assign) noexcept {
    return assign == "A" ? l.a : assign == "B" ? l.b : 1.0;
}

std::string_view xfAssignDe(std::string_view assign) noexcept {
    return assign == "A" ? "a" : assign == "B" ? "b" : "thru";
}

double quantoCor(double v) noexcept {
    return std::min(1.0, 2 * std::fabs(limitar(v) - 0.5));
}

bool corAtiva(double quanto) noexcept {
    return quanto > 0.02 + 1e-9;
}

double qFiltroCor(double v, double p) noexcept {
    return (0.7 + 6 * quantoCor(v)) * (0.4 + 1.2 * limitar(p));
}

double picoDb(const float* x, int n) noexcept {
    float pico = 0;
    for (int i = 0; i < n; ++i)
        pico = std::max(pico, std::fabs(x[i]));
    return paraDb(pico);
}

double rmsDb(const float* x, int n) noexcept {
    double s = 0;
    for (int i = 0; i < n; ++i)
        s += static_cast<double>(x[i]) * x[i];
    return paraDb(n > 0 ? std::sqrt(s / n) : 0);
}

}  // namespace zunda::engine::djm
