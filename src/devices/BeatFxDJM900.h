#pragma once
// The mixer's BEAT FX section at work: each effect's own step, the tempo (the
// music's, or tapped), the screen's fields, the beat lamps' free-running
// clock, the refusal flash of a BEAT button on a percentage effect, and what
// the sound is told (CH SELECT's routing and the insert's configuration).
//
// It reads the section's controls from the panel's values and owns only what
// they do not hold: the steps, the auto BPM and the taps.
//
// Thread rules: UI thread only.

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "devices/PassosFx.h"
#include "devices/TabelasDJM900.h"
#include "devices/ValoresDJM900.h"
#include "engine/djm/ConfiguracaoBeat.h"
#include "platform/Clock.h"

namespace zunda::devices {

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
    bool operator==(const TelaFx&) const = default;
};

// What the screen reads before its first frame.
TelaFx telaFxInicial();

class BeatFxDJM900 {
public:
    // `bpmDe`: the music's BPM for a CH SELECT value (may be empty).
    BeatFxDJM900(const ValoresDJM900& valores, platform::Clock& clock,
                 std::function<double(const std::string& canal)> bpmDe);

    const EfeitoBeat& efeitoAtual() const;
    // The current effect's step label (text), or its percentage (number).
    Valor passo() const;
    // Sets the current effect's step from a label, a fraction or a
    // percentage; none (and no change) when the effect does not accept it.
    std::optional<Valor> escolherPasso(const Valor& v);
    // An arrow: one step down (−1) or up (+1), stopping at the effect's ends.
    Valor passoVizinho(int seta) const;

    // The auto BPM, 0 when not positive.
    void setBpmAuto(double bpm) { bpmAuto_ = bpm > 0 ? bpm : 0; }
    double bpmFx() const;
    BeatAtual beatAtual() const;
    // A tap now: the tapped BPM, 0 before the second tap of a series.
    double baterTap();
    bool tapRecente() const;  // within 90 ms after the last tap

    // The free-running beat clock's phase, 0..1.
    double faseDaBatida() const;
    // The fields without power are empty.
    TelaFx telaFx(bool ligado) const;

    // A BEAT button pressed on a percentage effect flashes a refusal.
    void recusar(const djm::Entrada& botao);
    // 1, dimming to half at the middle of the 260 ms refusal.
    double brilhoDoBotao(const djm::Entrada& botao) const;

    // Which sources CH SELECT sends through the insert: a channel by its
    // number, or by its crossfader side for "XF-A" and "XF-B"; "MIC"; "MASTER".
    engine::djm::RotaFx rotaFx() const;
    // The insert's configuration now; ON counts only with power.
    engine::djm::ConfiguracaoBeat configuracaoFx(bool ligado, bool reiniciar) const;

private:
    int indiceAtual() const;

    const ValoresDJM900& valores_;
    platform::Clock& clock_;
    std::function<double(const std::string&)> bpmDe_;
    std::vector<int> passoFx_;  // one step per effect
    double bpmAuto_ = 0;
    std::deque<double> taps_;
    double tapBpm_ = 0;
    std::optional<double> ultimoTapMs_;
    std::map<const djm::Entrada*, double> recusaMs_;
};

}  // namespace zunda::devices
