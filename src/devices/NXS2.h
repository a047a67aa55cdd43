#pragma once
// The CDJ-2000NXS2 top panel as a model bound to one deck: which controls are
// open in the teaching phase, what each press or drag does to the deck, the
// tempo slider and its ranges, the lamps, the jog and the screen's contents.
// The painter converts pointer positions to grid units and calls the pointer
// functions; each frame it calls `desenhar()` and reads the state back.
//
// The phase is fixed at construction; a locked player shows its state and
// ignores every press.
//
// Thread rules: UI thread only.

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "devices/DeckDoPlayer.h"
#include "devices/Fases.h"
#include "devices/JogNXS2.h"
#include "devices/TabelasNXS2.h"
#include "devices/TelaNXS2.h"
#include "platform/Clock.h"

namespace zunda::devices {

struct OpcoesNXS2 {
    int fase = 5;
    std::string nome;             // the title field at start
    std::string cor = "#ff3b3b";  // accent colour of the jog's touch ring
    bool travado = false;
    DeckDoPlayer* outro = nullptr;  // BEAT SYNC's target
    // Told after hot cue, loop, quantize, slip, sync and master presses; the
    // value is absent where the press has none to tell.
    std::function<void(const std::string& controle, std::optional<double> valor)> aoMexer;
    std::function<void(const std::string& lugar)> aoTocar;  // "borda" or "topo"
    std::function<void(double pct)> aoMudarTempo;           // the tempo the deck received
};

// Lamps the frame lights.
struct LampadasNXS2 {
    bool play = false;
    bool cue = false;
    bool mastertempo = false;
    bool temporeset = false;
    bool usb = false;
    std::array<bool, 4> hotcue{};
    bool quantize = false;
    bool slip = false;
    bool beatsync = false;
    bool master = false;
    bool loopin = false;
    bool loopout = false;
    bool reloop = false;
};

// Lamps blink on even 250 ms intervals of the clock.
inline constexpr double kPiscaMs = 250;
// A refused BEAT SYNC (no grid on either deck, a tempo out of the fader's
// range) blinks its plate this long, 100 ms on, 100 ms off.
inline constexpr double kRecusaDoSyncMs = 900;
inline constexpr double kPiscaDaRecusaMs = 100;
// CUE lights steadily within this many frames of the cue point.
inline constexpr double kCueProximo = 50;
// A click within this many screen pixels of TIME MODE on empty case is for it.
inline constexpr double kAlcanceTimeModePx = 22;
// Pixels of vertical drag for a knob's full travel.
inline constexpr double kPxKnobPlayer = 120;

class NXS2 {
public:
    NXS2(DeckDoPlayer& deck, platform::Clock& clock, OpcoesNXS2 opcoes = {});
    NXS2(const NXS2&) = delete;
    NXS2& operator=(const NXS2&) = delete;

    // Pointer, in grid units. UI thread only.
    void pointerDown(const Ponteiro& p);
    void pointerMove(const Ponteiro& p);
    void pointerUp(const Ponteiro& p);
    void pointerCancel(int id = 0);

    // Once per display frame: lamps, screen and jog.
    void desenhar();

    // BEAT SYNC as its plate does it: onto the other deck, the new tempo
    // shown; refused, the plate blinks.
    void sincronizar();

    // Tempo, as the controller and the slider use it.
    void setTempo(double pct);
    void passoTempo(int dir);
    void trocarRange();
    void mostrarTempo();
    const nxs2::RangeTempo& range() const { return nxs2::RANGES[indiceRange_]; }
    // The panel's tempo value; the controller copies the deck's tempo here
    // after a SYNC and calls mostrarTempo().
    double tempoPct = 0;

    // The tape over the screen.
    void cobrir(bool sim) { tela_.coberto = sim; }
    // The screen's title field (`nx-faixa`).
    void definirTitulo(std::string titulo) { tela_.titulo = std::move(titulo); }

    // The tooltip of what lies under a pointer: the control's name and its
    // value now ("MASTER TEMPO: ligado", "TEMPO +1.20 % (±10)"); empty over bare case.
    std::string dicaEm(const Ponteiro& p) const;

    // State for the painters.
    const Fases& fases() const { return fases_; }
    // The look of a control id now (the pulse runs from construction).
    Aparencia aparenciaDe(std::string_view id, Elemento e = Elemento::controle) const;
    // The look of a printed text or plate: its owner's, dimmed when closed;
    // a text that belongs to no control is always drawn normally.
    Aparencia aparenciaDaSerigrafia(std::string_view texto, Ponto onde) const;
    bool travado() const { return opcoes_.travado; }
    const std::string& cor() const { return opcoes_.cor; }
    const LampadasNXS2& lampadas() const { return lampadas_; }
    // Whether the lamp of a table row is lit (false for rows without a lamp).
    bool lampadaAcesa(const nxs2::Controle& linha) const;
    // How lit the row's lamp is drawn now, 0 (dark) to 1 (lit): lamps take
    // 0.1 s from one to the other, advanced by each frame.
    double nivelDaLampada(const nxs2::Controle& linha) const;
    const TelaNXS2& tela() const { return tela_; }
    const EstadoDoJog& jog() const { return jogEstado_; }
    bool tempoRestante() const { return restante_; }
    bool tempoReset() const { return reset_; }
    ModoJog modoJog() const { return modoJog_; }
    double valorKnob(std::string_view id) const;
    // The knob's rotation in degrees: −135 at 0, +135 at 1.
    static double anguloKnob(double valor) { return -135 + 270 * valor; }
    double capaY() const { return capaY_; }
    // Whether a pointer holds this control down (drawn brighter).
    bool segurado(std::string_view id) const;

private:
    enum class Tipo { nenhum, vazio, play, cue, botao, knob, fader, jog };
    struct Gesto {
        Tipo tipo = Tipo::nenhum;
        std::string_view id;
        const nxs2::Controle* linha = nullptr;
        double yInicial = 0;
        double valorInicial = 0;
    };
    struct Alvo {
        std::string_view id;
        const nxs2::Controle* linha = nullptr;  // null for the slider and the jog
    };

    std::optional<Alvo> alvoEm(Ponto p) const;
    // alvoEm, or else the nearest small control whose 24 px target holds the pointer.
    std::optional<Alvo> alvoDoPonteiro(const Ponteiro& p) const;
    void clique(const Alvo& alvo, bool shift);
    void tempoPeloPonteiro(double y);
    void mudarKnob(std::string_view id, double valor);
    void aplicarTempo();
    void avisar(const std::string& controle, std::optional<double> valor = std::nullopt);
    double tempoAplicado() const { return reset_ ? 0 : tempoPct; }
    void atualizarTela();

    DeckDoPlayer& deck_;
    platform::Clock& clock_;
    OpcoesNXS2 opcoes_;
    Fases fases_;
    double inicioMs_;
    JogNXS2 jog_;

    int indiceRange_ = 1;
    bool reset_ = false;
    bool restante_ = false;
    ModoJog modoJog_ = ModoJog::vinyl;
    std::map<std::string, double, std::less<>> knobs_;
    double capaY_ = 0;

    std::map<int, Gesto> gestos_;  // by pointer id
    LampadasNXS2 lampadas_;
    std::vector<double> niveis_;  // by row of CONTROLES
    double ultimoQuadroMs_;
    TelaNXS2 tela_;
    EstadoDoJog jogEstado_;
    std::optional<double> recusaDoSyncMs_;  // when the last BEAT SYNC was refused
};

}  // namespace zunda::devices
