#include "devices/LampadasDJM900.h"

namespace zunda::devices {

namespace {
constexpr double kTapAceso = 0.18;  // of the beat
constexpr double kOnAceso = 0.75;
constexpr double kTalkOverAceso = 0.5;
}  // namespace

bool LampadasDJM900::botaoAceso(const djm::Entrada& e) const {
    if (!cabos_.ligado()) return false;
    if (e.id == "cue") return valores_.ligado("cue", e.canal);
    if (e.id == "mastercue") return valores_.ligado("mastercue");
    if (e.id == "corfx") return valores_.valor("corfx") == e.valorDoBotao;
    if (e.id == "fxfreq") {
        const Bandas b = valores_.bandas();
        const std::string* banda = comoTexto(e.valorDoBotao);
        if (!banda) return false;
        return *banda == "LOW" ? b.low : (*banda == "MID" ? b.mid : b.hi);
    }
    if (e.id == "autotap") return valores_.texto("autotap") == "AUTO";
    if (e.id == "fxbeat") return e.seta == 0 && beatFx_.passo() == e.valorDoBotao;
    if (e.id == "tap") return beatFx_.faseDaBatida() < kTapAceso || beatFx_.tapRecente();
    if (e.id == "fxon") return valores_.ligado("fxon") && beatFx_.faseDaBatida() < kOnAceso;
    return false;
}

bool LampadasDJM900::lampadaMicAcesa() const {
    if (!cabos_.ligado()) return false;
    const std::string m = valores_.texto("micon");
    return m == "ON" || (m == "TALK OVER" && beatFx_.faseDaBatida() < kTalkOverAceso);
}

}  // namespace zunda::devices
