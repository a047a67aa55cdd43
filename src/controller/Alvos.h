#pragma once
// What the controller actions drive, as small interfaces: a deck, its CDJ
// panel, the mixer panel and the collection view. The application adapts the
// real objects; tests give recording fakes.
//
// Thread rules: UI thread only, as the objects behind them.

#include <optional>
#include <string>
#include <variant>

namespace zunda::controller {

// The deck operations a controller uses (names as the deck's own).
class DeckControlavel {
public:
    virtual ~DeckControlavel() = default;
    virtual void togglePlay() = 0;
    virtual void cueDown() = 0;
    virtual void cueUp() = 0;
    // Tempo and phase to the other deck of the pair.
    virtual void syncToOutro() = 0;
    // Pitch-fader percentage.
    virtual double tempo() const = 0;
    virtual void jogTouch(bool on, double rate) = 0;
    virtual void jogMove(double rate) = 0;
    virtual void bend(double rate) = 0;
    virtual bool temFaixa() const = 0;
    // The loaded track's sample rate (Hz); 0 without a track.
    virtual double sampleRate() const = 0;
    virtual double livePos() const = 0;
    virtual bool playing() const = 0;
    virtual void jump(double pos, bool play) = 0;
    virtual void loopInOuAjuste() = 0;
    virtual void loopOutOuAjuste() = 0;
    virtual bool loopActive() const = 0;
    virtual void exitLoop() = 0;
    virtual void reloop() = 0;
    // Slot 0…7; with shift the slot is cleared.
    virtual void hotCue(int slot, bool shift) = 0;
    virtual void beatLoop(double beats) = 0;
};

// The CDJ panel bound to a deck: its tempo slider owns the range and the step.
class PainelCdjControlavel {
public:
    virtual ~PainelCdjControlavel() = default;
    virtual double tempoMaximo() const = 0;  // ± percent of the current range
    virtual double passoTempo() const = 0;   // step of the current range
    // Sets the panel's tempo and applies it to the deck.
    virtual void setTempo(double pct) = 0;
    // Shows a tempo the deck already has (after SYNC), without applying it.
    virtual void mostrarTempo(double pct) = 0;
};

// A mixer control's value: knobs and faders 0…1, switches and selections as
// text (none when nothing is selected), buttons on or off.
using ValorDeControle = std::variant<std::monostate, double, bool, std::string>;

// The mixer panel's setting by code: applied and painted, not announced.
class MixerControlavel {
public:
    virtual ~MixerControlavel() = default;
    // `canal` 1…4 for per-channel controls.
    virtual void definir(const std::string& controle, const ValorDeControle& valor, std::optional<int> canal) = 0;
    virtual ValorDeControle valor(const std::string& controle, std::optional<int> canal) const = 0;
};

// The collection view: its selection over the whole collection and its loader.
class ColecaoControlavel {
public:
    virtual ~ColecaoControlavel() = default;
    virtual int quantidade() const = 0;
    virtual int selecionada() const = 0;
    // Selects and repaints the list.
    virtual void selecionar(int indice) = 0;
    virtual void carregar(int indice, int deck) = 0;
};

}  // namespace zunda::controller
