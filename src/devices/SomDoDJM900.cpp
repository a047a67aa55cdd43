#include "devices/SomDoDJM900.h"

#include <map>

#include "engine/djm/SomDjm.h"

namespace zunda::devices {

namespace {

using engine::djm::SomDjm;

void monitor(const ValoresDJM900& v, SomDjm& s, int) {
    s.setMonitor(v.numero("mixing"), v.texto("split") == "MONO SPLIT");
}

struct Aplicador {
    bool porCanal;
    // `canal` 1 to 4 for per-channel controls.
    void (*aplicar)(const ValoresDJM900& v, SomDjm& s, int canal);
};

// The BEAT FX controls are reapplied as a whole (aplicarFx).
const std::map<std::string_view, Aplicador>& aplicadores() {
    using V = const ValoresDJM900&;
    using S = SomDjm&;
    static const std::map<std::string_view, Aplicador> t = {
        {"input", {true, [](V v, S s, int c) { s.setInputSelect(c, v.texto("input", c)); }}},
        {"trim", {true, [](V v, S s, int c) { s.setTrim(c, v.numero("trim", c)); }}},
        {"hi", {true, [](V v, S s, int c) { s.setEq(c, "hi", v.numero("hi", c)); }}},
        {"mid", {true, [](V v, S s, int c) { s.setEq(c, "mid", v.numero("mid", c)); }}},
        {"low", {true, [](V v, S s, int c) { s.setEq(c, "low", v.numero("low", c)); }}},
        {"cor", {true, [](V v, S s, int c) { s.setCor(c, v.numero("cor", c)); }}},
        {"cue", {true, [](V v, S s, int c) { s.setCue(c, v.ligado("cue", c)); }}},
        {"fader", {true, [](V v, S s, int c) { s.setFader(c, v.numero("fader", c)); }}},
        {"assign", {true, [](V v, S s, int c) { s.setAssign(c, v.texto("assign", c)); }}},
        {"crossfader", {false, [](V v, S s, int) { s.setCrossfader(v.numero("crossfader")); }}},
        {"curvafader", {false, [](V v, S s, int) { s.setCurvaFader(static_cast<int>(v.numero("curvafader"))); }}},
        {"curvacross", {false, [](V v, S s, int) { s.setCurvaCross(static_cast<int>(v.numero("curvacross"))); }}},
        {"master", {false, [](V v, S s, int) { s.setMaster(v.numero("master")); }}},
        {"booth", {false, [](V v, S s, int) { s.setBooth(v.numero("booth")); }}},
        {"mastercue", {false, [](V v, S s, int) { s.setMasterCue(v.ligado("mastercue")); }}},
        {"phones", {false, [](V v, S s, int) { s.setPhones(v.numero("phones")); }}},
        {"mixing", {false, monitor}},
        {"split", {false, monitor}},
        {"mic", {false, [](V v, S s, int) { s.setMic(1, v.numero("mic")); }}},
        {"mic2", {false, [](V v, S s, int) { s.setMic(2, v.numero("mic2")); }}},
        {"michi", {false, [](V v, S s, int) { s.setMicEq("hi", v.numero("michi")); }}},
        {"miclow", {false, [](V v, S s, int) { s.setMicEq("low", v.numero("miclow")); }}},
        {"micon", {false, [](V v, S s, int) { s.setMicOn(v.texto("micon")); }}},
        {"corfx", {false, [](V v, S s, int) { s.setCorFx(v.texto("corfx")); }}},
        {"parametro", {false, [](V v, S s, int) { s.setParametro(v.numero("parametro")); }}},
    };
    return t;
}

bool ehDoBeatFx(std::string_view id) {
    for (std::string_view b : {"beatfx", "fxbeat", "fxnivel", "fxon", "fxcanal", "fxfreq", "tap", "autotap"})
        if (id == b) return true;
    return false;
}

}  // namespace

void SomDoDJM900::ligar(engine::djm::SomDjm* som) {
    som_ = som;
    if (!som_) return;
    // Every law once, in the order the path applies them when it is built.
    for (std::string_view id :
         {"trim",   "hi",         "mid",    "low",        "cue",       "master", "booth", "mastercue",
          "phones", "mixing",     "mic",    "mic2",       "michi",     "miclow", "micon", "curvafader",
          "fader",  "curvacross", "assign", "crossfader", "parametro", "corfx",  "cor",   "input"})
        aplicar(id, 0);
    for (const auto& [jack, sim] : cabos_.mapa())
        som_->setCabo(jack, sim);
    aplicarFx();
}

void SomDoDJM900::aplicar(std::string_view controle, int canal) {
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
            a.aplicar(valores_, *som_, c);
    } else {
        a.aplicar(valores_, *som_, canal);
    }
    // The crossfader assignment also decides which channels the BEAT FX takes.
    if (controle == "assign") aplicarFx();
}

void SomDoDJM900::aplicarCabo(const std::string& jack) {
    if (!som_) return;
    som_->setCabo(jack, cabos_.plugado(jack));
    if (jack == "ac" || jack == "power") aplicarFx();  // ON counts only with power
}

void SomDoDJM900::aplicarFx(bool reiniciar) {
    if (!som_) return;
    som_->setRotaFx(beatFx_.rotaFx());
    som_->configurarFx(beatFx_.configuracaoFx(cabos_.ligado(), reiniciar));
    // DUB ECHO follows the BEAT FX tempo, fixed at each reapplication.
    som_->setBpmFx(beatFx_.bpmFx());
}

}  // namespace zunda::devices
