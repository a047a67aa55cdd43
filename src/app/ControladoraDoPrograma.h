#pragma once
// The USB controller as the program wires it at start-up: the action table
// over the booth's decks, players and mixer and over the collection's
// selection and loader; one Controladora over the MIDI host (its learned
// mapping in the settings), the first factory mapping active with no port,
// and no connection until the user asks. Messages reach the actions on the UI
// thread in arrival order (the host posts them through the dispatcher).
//
// The controller's lights follow the players' lamps and the mixer's headphone
// CUE buttons: `acenderLuzes()` runs once per frame and sends only what changed
// (everything again when the port or the mapping changes).
//
// Thread rules: UI thread only.

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/AlvosDaControladora.h"
#include "app/cabine/Cabine.h"
#include "controller/Alvos.h"
#include "controller/ConexaoDaControladora.h"
#include "controller/Controladora.h"
#include "controller/DeckDoMotor.h"
#include "controller/TabelaDeAcoes.h"
#include "platform/CentralMidi.h"
#include "platform/Clock.h"
#include "platform/Dispatcher.h"
#include "platform/KeyValueStore.h"
#include "platform/SistemaMidi.h"

namespace zunda::app {

// A collection with nothing to select and nothing to load, for the controller
// on its own (its tests).
class ColecaoSemVista final : public controller::ColecaoControlavel {
public:
    int quantidade() const override { return 0; }
    int selecionada() const override { return 0; }
    void selecionar(int) override {}
    void carregar(int, int) override {}
};

class ControladoraDoPrograma {
public:
    // Everything given outlives this object; `midi` is the MIDI system
    // (RtMidi in the program, a fake in tests).
    ControladoraDoPrograma(Cabine& cabine, controller::ColecaoControlavel& colecao, platform::KeyValueStore& ajustes,
                           std::unique_ptr<platform::SistemaMidi> midi, platform::Dispatcher& ui,
                           platform::Clock& relogio);
    ControladoraDoPrograma(const ControladoraDoPrograma&) = delete;
    ControladoraDoPrograma& operator=(const ControladoraDoPrograma&) = delete;

    controller::Controladora& ctrl() { return ctrl_; }
    controller::ConexaoDaControladora& conexao() { return conexao_; }
    const controller::TabelaDeAcoes& tabela() const { return tabela_; }

    // Once per frame, after the players have drawn (their lamps are fresh).
    void acenderLuzes();

private:
    // The lights the controller should show now, by action.
    std::vector<std::pair<std::string, bool>> luzes() const;

    Cabine& cabine_;
    controller::DeckDoMotor deckA_;
    controller::DeckDoMotor deckB_;
    CdjDaControladora cdj1_;
    CdjDaControladora cdj2_;
    MixerDaControladora mixer_;
    controller::TabelaDeAcoes tabela_;
    platform::CentralMidi host_;
    controller::Controladora ctrl_;
    std::unordered_map<std::string, bool> acesas_;  // what the controller was last told
    controller::ConexaoDaControladora conexao_;     // last: its worker goes first
};

}  // namespace zunda::app
