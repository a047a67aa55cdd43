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
// Thread rules: UI thread only.

#include <array>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "devices/Fases.h"
#include "devices/PassosFx.h"
#include "devices/TabelasDJM900.h"
#include "devices/ValorDJM.h"
#include "engine/djm/ConfiguracaoBeat.h"
#include "platform/Clock.h"
#include "platform/EventSource.h"

namespace zunda::engine::djm {
class SomDjm;
}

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

// Mixer pointer laws.
inline constexpr double kPxKnobMixer = 160;
inline constexpr double kPxKnobMixerShift = 600;
inline constexpr double kDuploToqueMs = 320;
inline constexpr double kPxPorPassoSeletor = 14;
inline constexpr double kRecusaMs = 260;
inline constexpr double kTapJanelaMs = 2200;
inline constexpr double kBpmFxPadrao = 128;

struct BeatAtual {
    std::string efeito;
    std::string nome;
    Valor beat;  // the step's label, or the percentage
    std::optional<double> fracao;
    double bpm = 0;
    std::optional<double> ms;
    std::string canal;
    bool ligado = false;
    double nivel = 0;
    std::string modo;
    Bandas freq;
};

// The BEAT FX screen's fields, left and right on three lines.
struct TelaFx {
    std::string efeito;  // white; red-orange while `efeitoAceso`
    bool efeitoAceso = false;
    std::string canal;      // "MST" for MASTER
    std::string bpm;        // one decimal
    std::string modo;       // "AUTO" or "TAP"
    std::string passo;      // the step's label, or "+20%"
    std::string parametro;  // "469 ms", or "LEVEL 50" on percentage effects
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

class DJM900 : public platform::EventSource {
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
    void pointerDown(const Ponteiro& p);
    void pointerMove(const Ponteiro& p);
    void pointerUp(const Ponteiro& p);
    void pointerCancel(int id = 0);

    void definirFase(int f);
    const Fases& fases() const { return fases_; }
    Aparencia aparenciaDe(std::string_view id, Elemento e = Elemento::controle) const;
    bool travado() const { return opcoes_.travado; }

    // Lamps.
    bool botaoAceso(const djm::Entrada& e) const;
    bool lampadaMicAcesa() const;
    // A BEAT button flashing a refusal dims to half at the middle of 260 ms.
    double brilhoDoBotao(const djm::Entrada& e) const;

    // Painting.
    static double anguloKnob(double v) { return -150 + 300 * v; }
    // The selector's or switch's position for the current value (0 when none matches).
    int posicaoDe(const djm::Entrada& e) const;
    double capaFaderY(int canal) const;
    double capaCrossfaderX() const;
    // Whether a pointer holds this entry down (drawn brighter).
    bool segurado(const djm::Entrada& e) const;

    // BEAT FX.
    BeatAtual beatAtual() const;
    bool fxLigado() const { return ligadoDe(valor("fxon")); }
    // The auto BPM (0 when not positive); reapplies the BEAT FX.
    void setBpm(double bpm);
    double bpmFx() const;
    void baterTap();
    TelaFx telaFx() const;
    // Which sources CH SELECT sends through the insert: a channel by its
    // number, or by its crossfader side for "XF-A" and "XF-B"; "MIC"; "MASTER".
    engine::djm::RotaFx rotaFx() const;
    // The insert's configuration now (`reiniciar`: the change was to ON/OFF,
    // the step or the effect). ON counts only with power.
    engine::djm::ConfiguracaoBeat configuracaoFx(bool reiniciar = false) const;

    // Cables and power. A press on the rear panel (millimetres of the rear)
    // toggles the jack under it, when `traseiro` is open.
    void pointerDownTraseiro(const Ponteiro& p);
    bool plugar(const std::string& jack, bool sim, bool avisar = false);
    bool ligado() const;
    // Where the POWER lever sits (rear panel, mm): up when on.
    double alavancaPowerY() const {
        return cabos_.at("power") ? djm::POWER_ALAVANCA_LIGADA_Y : djm::POWER_ALAVANCA_DESLIGADA_Y;
    }
    const std::map<std::string, bool>& cabos() const { return cabos_; }

    // The sound fields (soa, levels, clips, bass) come from the mixer's sound
    // when one is linked; UI thread.
    EstadoDJM estado() const;
    // Links the mixer's sound: every control and cable is applied to it now,
    // and every later change (by code, by the student, power) follows. The
    // sound must outlive the link (nullptr unlinks).
    void ligarSom(engine::djm::SomDjm* som);

    // Which panels show: "topo", "traseira" or "ambas"; anything else is ignored.
    void vista(const std::string& v);
    const std::string& vista() const { return opcoes_.vista; }

private:
    struct Gesto {
        const djm::Entrada* entrada = nullptr;
        double yInicial = 0;
        double valorInicial = 0;
        int posicaoInicial = 0;
        bool passou = false;
    };

    const djm::Entrada* entradaEm(Ponto p) const;
    void apertarBotao(const djm::Entrada& e);
    void tocarChave(const djm::Entrada& e, double x);
    void moverFader(const djm::Entrada& e, Ponto p);
    std::optional<Valor> normalizar(std::string_view controle, const Valor& v, int canal) const;
    const EfeitoBeat& efeitoAtual() const;
    int& passoAtual();
    int passoAtual() const;
    double numero(std::string_view controle, int canal = 1) const;
    std::string texto(std::string_view controle, int canal = 1) const;
    double faseDaBatida() const;
    // The sound (DJM900Som.cpp): one control (canal 0: all four for a
    // per-channel id), one cable, and the BEAT FX as a whole.
    void aplicarNoSom(std::string_view controle, int canal);
    void aplicarCaboNoSom(const std::string& jack);
    // `reiniciar`: the change was to ON/OFF, the step or the effect.
    void aplicarFx(bool reiniciar = false);

    platform::Clock& clock_;
    OpcoesDJM900 opcoes_;
    Fases fases_;
    double inicioFaseMs_;

    std::map<std::string, std::array<Valor, 4>, std::less<>> porCanal_;
    std::map<std::string, Valor, std::less<>> globais_;
    std::vector<int> passoFx_;  // one step per BEAT FX
    std::map<std::string, bool> cabos_;

    double bpmAuto_ = 0;
    std::deque<double> taps_;
    double tapBpm_ = 0;
    std::optional<double> ultimoTapMs_;
    std::map<const djm::Entrada*, double> ultimoToqueMs_;
    std::map<const djm::Entrada*, double> recusaMs_;
    std::map<int, Gesto> gestos_;  // by pointer id
    engine::djm::SomDjm* som_ = nullptr;
};

}  // namespace zunda::devices
