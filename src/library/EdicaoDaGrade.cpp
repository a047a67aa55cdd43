#include "library/EdicaoDaGrade.h"

#include <algorithm>
#include <cmath>

namespace zunda::library {

namespace {

// Lines closer than this count as the same line (the record keeps fractions of a millisecond).
constexpr double kMesmaLinhaMs = 0.001;

bool editavel(const Faixa& f) {
    return !f.gradeTravada && f.bpm > 0;
}

double duasCasas(double bpm) {
    return std::round(bpm * 100) / 100;
}

// A new tempo with bar 1 kept; the first line is the earliest line at or
// after 0 that is in phase with bar 1.
bool comTempo(Faixa& f, double bpm) {
    bpm = duasCasas(bpm);
    if (!editavel(f) || !(bpm >= kBpmMinimoDaGrade && bpm <= kBpmMaximoDaGrade)) return false;
    const double compasso = f.compasso();
    const double batida = 60000 / bpm;
    const double antes = std::floor((compasso - std::max(0.0, f.primeiroMs) + kMesmaLinhaMs) / batida);
    f.bpm = bpm;
    f.primeiroMs = compasso - std::max(0.0, antes) * batida;
    f.compassoMs = compasso;
    f.gradeFixa = true;
    return true;
}

}  // namespace

bool dobrarTempo(Faixa& f) {
    return comTempo(f, f.bpm * 2);
}

bool metadeDoTempo(Faixa& f) {
    return comTempo(f, f.bpm / 2);
}

bool definirTempo(Faixa& f, double bpm) {
    return comTempo(f, bpm);
}

bool moverCompasso(Faixa& f, int batidas) {
    if (!editavel(f) || batidas == 0) return false;
    const double batida = 60000 / f.bpm;
    double compasso = f.compasso() + batidas * batida;
    while (compasso < f.primeiroMs - kMesmaLinhaMs)
        compasso += 4 * batida;
    f.compassoMs = compasso;
    f.gradeFixa = true;
    return true;
}

bool deslocarGrade(Faixa& f, double ms) {
    if (!editavel(f) || !std::isfinite(ms) || ms == 0) return false;
    const double batida = 60000 / f.bpm;
    double primeiro = f.primeiroMs + ms;
    double compasso = f.compasso() + ms;
    // A line pushed before the start of the file gives way to the next one.
    while (primeiro < 0)
        primeiro += batida;
    while (compasso < primeiro - kMesmaLinhaMs)
        compasso += 4 * batida;
    f.primeiroMs = primeiro;
    f.compassoMs = compasso;
    f.gradeFixa = true;
    return true;
}

bool travarGrade(Faixa& f, bool travada) {
    if (f.gradeTravada == travada) return false;
    f.gradeTravada = travada;
    return true;
}

std::optional<double> TempoPorTap::tocar(double ms) {
    if (!toques_.empty() && (ms - toques_.back() > kPausaMs || ms <= toques_.back())) toques_.clear();
    toques_.push_back(ms);
    if (toques_.size() > kToquesGuardados) toques_.erase(toques_.begin());
    if (toques_.size() < kToquesMinimos) return std::nullopt;
    const double media = (toques_.back() - toques_.front()) / static_cast<double>(toques_.size() - 1);
    return duasCasas(60000 / media);
}

}  // namespace zunda::library
