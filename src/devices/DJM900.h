#pragma once
// The DJM-900NXS2 top panel as a model: every control's value, how the pointer
// and code change them, the lamps, the phases and the snapshot the school
// reads. The painter converts pointer positions to millimetres and calls the
// pointer functions; it reads values, positions and lamps back to paint.
//
// Changes by code (`definir`) tell nobody unless asked; changes by the student
// (`mexer`) tell `aoMexer` and the "mexer" event, whose listeners read
// `ultimaMexida`. The sound of the controls (the audio path, meters, effects)
// listens to the same changes and is built on top of this model.
//
// The work is shared with collaborators: the values and their table
// (ValoresDJM900), the BEAT FX section and its tempo (BeatFxDJM900), the
// cables and power (CabosDJM900), the lamps (LampadasDJM900), the pointer laws
// (PonteiroDJM900) and the link to the sound (SomDoDJM900).
//
// Thread rules: UI thread only.

#include <array>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "devices/BeatFxDJM900.h"
#include "devices/CabosDJM900.h"
#include "devices/Fases.h"
#include "devices/LampadasDJM900.h"
#include "devices/PonteiroDJM900.h"
#include "devices/SomDoDJM900.h"
#include "devices/TabelasDJM900.h"
#include "devices/ValorDJM.h"
#include "devices/ValoresDJM900.h"
#include "engine/djm/ConfiguracaoBeat.h"
#include "platform/Clock.h"
#include "platform/FonteDeEventos.h"

namespace zunda::devices {

// A starting value: one value (for a per-channel id, all four channels) or a
// list for channels 1 upwards.
using ValorInicial = std::variant<Valor, std::vector<Valor>>;

struct OpcoesDJM900 {
    int fase = 6;
    bool travado = false;
    // The rear input each channel's source is plugged into ("CD", "LINE",
    // "PHONO", "DIGITAL"; any case).
    std::array<std::string, 4> ligacao{"CD", "CD", "CD", "CD"};
    std::map<std::string, ValorInicial> inicial;
    std::map<std::string, bool> cabos;  // starting cable states over the defaults
    // Which outputs and sources exist: they decide the cables' defaults.
    bool temBooth = false;
    bool temMic = false;
    bool temMic2 = false;
    // The music's BPM for a CH SELECT value.
    std::function<double(const std::string& canal)> bpmDe;
    std::function<void(const std::string& controle, const Valor& valor, int canal)> aoMexer;
    std::string vista = "topo";  // "topo", "traseira" or "ambas"
};

struct EstadoDoCanal {
    int canal = 0;
    std::string input;
    double trim = 0, hi = 0, mid = 0, low = 0, cor = 0;
    bool cue = false;
    double fader = 0;
    std::string assign;
    // Measured by the audio path; silent without one.
    bool soa = false;
    double nivel = -120;
    bool clip = false;
    double grave = -120;
};

struct EstadoDoMic {
    double mic = 0, mic2 = 0, michi = 0, miclow = 0;
    std::string micon;
};

struct EstadoDJM {
    int fase = 0;
    bool ligado = false;
    std::array<EstadoDoCanal, 4> canais;
    double crossfader = 0, curvafader = 0, curvacross = 0, master = 0, booth = 0;
    bool mastercue = false;
    double phones = 0, mixing = 0;
    std::string split;
    EstadoDoMic mic;
    std::string corfx;  // empty for none
    double parametro = 0;
    BeatAtual fx;
    std::map<std::string, bool> cabos;
    double nivelMaster = -120;
    bool clipMaster = false;
    double graveMaster = -120;
    bool somouGrave = false;
};

class DJM900 : public platform::FonteDeEventos {
public:
    explicit DJM900(platform::Clock& clock, OpcoesDJM900 opcoes = {});
    DJM900(const DJM900&) = delete;
    DJM900& operator=(const DJM900&) = delete;

    // The current value; `canal` 1 to 4 for per-channel ids (1 when 0).
    // `fxbeat` gives the current effect's step label. Empty for an unknown id.
    Valor valor(std::string_view controle, int canal = 1) const;
    // Sets a control by code. With no channel a per-channel id is set on all
    // four. Tells the listeners only when `avisar`. False when the id is unknown
    // or the value does not fit it (an `fxbeat` step the effect does not
    // accept is ignored entirely).
    bool definir(std::string_view controle, const Valor& valor, int canal = 0, bool avisar = false);
    // A change by the student: `definir` with telling.
    bool mexer(std::string_view controle, const Valor& valor, int canal = 0) {
        return definir(controle, valor, canal, true);
    }

    // The last change told with "mexer"; canal 0 when it has none.
    struct Mexida {
        std::string controle;
        Valor valor;
        int canal = 0;
    };
    Mexida ultimaMexida;

    // Pointer, in millimetres of the top panel.
    void pointerDown(const Ponteiro& p) { ponteiro_.pointerDown(p); }
    void pointerMove(const Ponteiro& p) { ponteiro_.pointerMove(p); }
    void pointerUp(const Ponteiro& p) { ponteiro_.pointerUp(p); }
    void pointerCancel(int id = 0) { ponteiro_.pointerCancel(id); }

    void definirFase(int f);
    // The tooltip over a point of the top panel (mm): the control's name, its
    // channel and its value now ("HI (canal 1): 62 %"); empty over bare panel.
    std::string dicaEm(Ponto mm) const;

    const Fases& fases() const { return fases_; }
    Aparencia aparenciaDe(std::string_view id, Elemento e = Elemento::controle) const;
    // One drawn control's look: brighter only while a pointer holds this entry.
    Aparencia aparenciaDe(const djm::Entrada& e) const;
    bool travado() const { return opcoes_.travado; }
    // The clock the panel's lamps, taps and pulses run on.
    platform::Clock& relogio() const { return clock_; }

    // Lamps.
    bool botaoAceso(const djm::Entrada& e) const { return lampadas_.botaoAceso(e); }
    bool lampadaMicAcesa() const { return lampadas_.lampadaMicAcesa(); }
    // A BEAT button flashing a refusal dims to half at the middle of 260 ms.
    double brilhoDoBotao(const djm::Entrada& e) const { return beatFx_.brilhoDoBotao(e); }

    // Painting.
    static double anguloKnob(double v) { return -150 + 300 * v; }
    // The selector's or switch's position for the current value (0 when none matches).
    int posicaoDe(const djm::Entrada& e) const;
    double capaFaderY(int canal) const;
    double capaCrossfaderX() const;
    // Whether a pointer holds this entry down (drawn brighter).
    bool segurado(const djm::Entrada& e) const { return ponteiro_.segurado(e); }

    // BEAT FX.
    const BeatFxDJM900& beatFx() const { return beatFx_; }
    BeatAtual beatAtual() const { return beatFx_.beatAtual(); }
    bool fxLigado() const { return valores_.ligado("fxon"); }
    // The auto BPM (0 when not positive); reapplies the BEAT FX.
    void setBpm(double bpm);
    double bpmFx() const { return beatFx_.bpmFx(); }
    // A tap: switches to TAP by code and sets `tap` as the student's change.
    void baterTap();
    TelaFx telaFx() const { return beatFx_.telaFx(ligado()); }
    engine::djm::RotaFx rotaFx() const { return beatFx_.rotaFx(); }
    // The insert's configuration now (`reiniciar`: the change was to ON/OFF,
    // the step or the effect). ON counts only with power.
    engine::djm::ConfiguracaoBeat configuracaoFx(bool reiniciar = false) const {
        return beatFx_.configuracaoFx(ligado(), reiniciar);
    }

    // Cables and power. A press on the rear panel (millimetres of the rear)
    // toggles the jack under it, when `traseiro` is open.
    void pointerDownTraseiro(const Ponteiro& p);
    bool plugar(const std::string& jack, bool sim, bool avisar = false);
    bool ligado() const { return cabos_.ligado(); }
    double alavancaPowerY() const { return cabos_.alavancaPowerY(); }
    const std::map<std::string, bool>& cabos() const { return cabos_.mapa(); }

    // The sound fields (soa, levels, clips, bass) come from the mixer's sound
    // when one is linked; UI thread.
    EstadoDJM estado() const;
    // Links the mixer's sound: every control and cable is applied to it now,
    // and every later change (by code, by the student, power) follows. The
    // sound must outlive the link (nullptr unlinks).
    void ligarSom(engine::djm::SomDjm* som) { som_.ligar(som); }

    // Which panels show: "topo", "traseira" or "ambas"; anything else is ignored.
    void vista(const std::string& v);
    const std::string& vista() const { return opcoes_.vista; }

private:
    double numero(std::string_view controle, int canal = 1) const { return valores_.numero(controle, canal); }
    void avisar(const std::string& controle, const Valor& v, int canal);

    platform::Clock& clock_;
    OpcoesDJM900 opcoes_;
    Fases fases_;
    double inicioFaseMs_;
    ValoresDJM900 valores_;
    BeatFxDJM900 beatFx_;
    CabosDJM900 cabos_;
    LampadasDJM900 lampadas_;
    SomDoDJM900 som_;
    PonteiroDJM900 ponteiro_;
};

}  // namespace zunda::devices
