#include "engine/mixer/LeisDoMixer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace zunda::engine {

namespace {
double knob(double v) noexcept {
    return std::clamp(v, 0.0, 1.0);
}
}  // namespace

double ganhoDoTrim(double v) noexcept {
    return 2 * knob(v) * knob(v);
}

double ganhoDoFader(double v) noexcept {
    return std::pow(knob(v), 1.6);
}

double ganhoDoMaster(double v) noexcept {
    return knob(v) * knob(v);
}

double eqEmDb(double v) noexcept {
    v = knob(v);
    if (v <= 0.02) return -70;
    if (v < 0.5) return -26 * (1 - v / 0.5);
    return 9 * (v - 0.5) / 0.5;
}

double expo(double a, double b, double k) noexcept {
    return a * std::pow(b / a, std::clamp(k, 0.0, 1.0));
}

AjusteDeCor ajusteDeCor(double v) noexcept {
    v = knob(v);
    if (v < 0.5) {
        const double k = 1 - v / 0.5;
        return {expo(22050, 220, k), 0.7 + 6 * k, 20, 0.7};
    }
    const double k = (v - 0.5) / 0.5;
    return {22050, 0.7, expo(20, 9000, k), 0.7 + 6 * k};
}

LadosDoCrossfader ladosDoCrossfader(double x, std::string_view curve) noexcept {
    x = knob(x);
    if (curve == "sharp") {
        const double a = x < 0.48 ? 1 : (x > 0.52 ? 0 : (0.52 - x) / 0.04);
        const double b = x > 0.52 ? 1 : (x < 0.48 ? 0 : (x - 0.48) / 0.04);
        return {a, b};
    }
    return {std::cos(x * std::numbers::pi / 2), std::cos((1 - x) * std::numbers::pi / 2)};
}

double ganhoDoLado(const LadosDoCrossfader& g, std::string_view assign) noexcept {
    if (assign == "a") return g.a;
    if (assign == "b") return g.b;
    return 1;
}

}  // namespace zunda::engine
