// Where the mixer model meets its sound: every control and cable change, by
// code or by the student, reaches the linked SomDjm through one table, and
// linking applies every control once in the order the path is built.
#include <map>
#include <string>
#include <string_view>

#include "devices/DJM900.h"
#include "engine/djm/SomDjm.h"

namespace zunda::devices {

namespace {

using engine::djm::SomDjm;

double num(const DJM900& m, std::string_view id, int canal = 1) {
    const Valor v = m.valor(id, canal);
    const double* d = comoNumero(v);
    return d ? *d : 0;
}
std::string txt(const DJM900& m, std::string_view id, int canal = 1) {
    const Valor v = m.valor(id, canal);
    const std::string* s = comoTexto(v);
    return s ? *s : std::string();
}
bool lig(const DJM900& m, std::string_view id, int canal = 1) {
    return ligadoDe(m.valor(id, canal));
}
void monitor(const DJM900& m, SomDjm& s, int) {
    s.setMonitor(num(m, "mixing"), txt(m, "split") == "MONO SPLIT");
}

struct Aplicador {
    bool porCanal;
    // `canal` 1 to 4 for per-channel controls.
    void (*aplicar)(const DJM900& m, SomDjm& s, int canal);
};

// The BEAT FX controls are reapplied as a whole (DJM900::aplicarFx).
const std::map<std::string_view, Aplicador>& aplicadores() {
    using M = const DJM900&;
    using S = SomDjm&;
    static const std::map<std::string_view, Aplicador> t = {
        {"input", {true, [](M m, S s, int c) { s.setInputSelect(c, txt(m, "input", c)); }}},
        {"trim", {true, [](M m, S s, int c) { s.setTrim(c, num(m, "trim", c)); }}},
        {"hi", {true, [](M m, S s, int c) { s.setEq(c, "hi", num(m, "hi", c)); }}},
        {"mid", {true, [](M m, S s, int c) { s.setEq(c, "mid", num(m, "mid", c)); }}},
        {"low", {true, [](M m, S s, int c) { s.setEq(c, "low", num(m, "low", c)); }}},
        {"cor", {true, [](M m, S s, int c) { s.setCor(c, num(m, "cor", c)); }}},
        {"cue", {true, [](M m, S s, int c) { s.setCue(c, lig(m, "cue", c)); }}},
        {"fader", {true, [](M m, S s, int c) { s.setFader(c, num(m, "fader", c)); }}},
        {"assign", {true, [](M m, S s, int c) { s.setAssign(c, txt(m, "assign", c)); }}},
        {"crossfader", {false, [](M m, S s, int) { s.setCrossfader(num(m, "crossfader")); }}},
        {"curvafader", {false, [](M m, S s, int) { s.setCurvaFader(static_cast<int>(num(m, "curvafader"))); }}},
        {"curvacross", {false, [](M m, S s, int) { s.setCurvaCross(static_cast<int>(num(m, "curvacross"))); }}},
        {"master", {false, [](M m, S s, int) { s.setMaster(num(m, "master")); }}},
        {"booth", {false, [](M m, S s, int) { s.setBooth(num(m, "booth")); }}},
        {"mastercue", {false, [](M m, S s, int) { s.setMasterCue(lig(m, "mastercue")); }}},
        {"phones", {false, [](M m, S s, int) { s.setPhones(num(m, "phones")); }}},
        {"mixing", {false, monitor}},
        {"split", {false, monitor}},
        {"mic", {false, [](M m, S s, int) { s.setMic(1, num(m, "mic")); }}},
        {"mic2", {false, [](M m, S s, int) { s.setMic(2, num(m, "mic2")); }}},
        {"michi", {false, [](M m, S s, int) { s.setMicEq("hi", num(m, "michi")); }}},
        {"miclow", {false, [](M m, S s, int) { s.setMicEq("low", num(m, "miclow")); }}},
        {"micon", {false, [](M m, S s, int) { s.setMicOn(txt(m, "micon")); }}},
        {"corfx", {false, [](M m, S s, int) { s.setCorFx(txt(m, "corfx")); }}},
        {"parametro", {false, [](M m, S s, int) { s.setParametro(num(m, "parametro")); }}},
    };
    return t;
}

bool ehDoBeatFx(std::string_view id) {
    for (std::string_view b : {"beatfx", "fxbeat", "fxnivel", "fxon", "fxcanal", "fxfreq", "tap", "autotap"})
        if (id == b) return true;
    return false;
}

}  // namespace

void DJM900::ligarSom(engine::djm::SomDjm* som) {
    som_ = som;
    if (!som_) return;
    // Every law once, in the order the path applies them when it is built.
    for (std::string_view id :
         {"trim",   "hi",         "mid",    "low",        "cue",       "master", "booth", "mastercue",
          "phones", "mixing",     "mic",    "mic2",       "michi",     "miclow", "micon", "curvafader",
          "fader",  "curvacross", "assign", "crossfader", "parametro", "corfx",  "cor",   "input"})
        aplicarNoSom(id, 0);
    for (const auto& [jack, sim] : cabos_)
        som_->setCabo(jack, sim);
    aplicarFx();
}

void DJM900::aplicarNoSom(std::string_view controle, int canal) {
    if (!som_) return;
    if (ehDoBeatFx(controle)) {
        aplicarFx(controle == "fxon" || controle == "fxbeat" || controle == "beatfx");
        return;
    }
    const auto it = aplicadores().find(controle);
    if (it == aplicadores().end()) return;
    const Aplicador& a = it->second;
    if (a.porCanal && canal == 0) {
        for (int c = 1; c <= 4; ++c)
            a.aplicar(*this, *som_, c);
    } else {
        a.aplicar(*this, *som_, canal);
    }
    // The crossfader assignment also decides which channels the BEAT FX takes.
    if (controle == "assign") aplicarFx();
}

void DJM900::aplicarCaboNoSom(const std::string& jack) {
    if (som_) som_->setCabo(jack, cabos_.at(jack));
}

void DJM900::aplicarFx(bool reiniciar) {
    if (!som_) return;
    som_->setRotaFx(rotaFx());
    som_->configurarFx(configuracaoFx(reiniciar));
    // DUB ECHO follows the BEAT FX tempo, fixed at each reapplication.
    som_->setBpmFx(bpmFx());
}

}  // namespace zunda::devices
