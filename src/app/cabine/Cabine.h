#pragma once
// The booth: two decks, the DJM-900NXS2 between them and a CDJ-2000NXS2 on
// each, built in the start-up order. Deck A and deck B (range 16) feed the
// mixer's channels 1 and 2, whose sound is what the output renders; the mixer
// opens at phase 99 with its channel faders at 0.85, 0.85, 0, 0, COLOR FX
// "filter" and the booth's tempo for the BEAT FX; each player (phase 99) is
// bound to its deck with the other deck for BEAT SYNC.
//
// Teardown stops the sound first: the output's device is stopped before
// anything the audio thread reads goes away.
//
// Thread rules: UI thread only (construction, use and destruction).

#include <array>

#include "devices/AdaptadorDeDeck.h"
#include "devices/DJM900.h"
#include "devices/NXS2.h"
#include "engine/SaidaDeSom.h"
#include "engine/deck/Deck.h"
#include "engine/djm/SomDjm.h"
#include "platform/Clock.h"
#include "platform/Decodificador.h"
#include "platform/Dispatcher.h"

namespace zunda::app {

// The tempo the booth offers the BEAT FX: deck A's BPM while it plays, else
// deck B's, and 124 when that is 0.
double bpmDaCabine(const engine::Deck& a, const engine::Deck& b);

class Cabine {
public:
    static constexpr double kRange = 16;
    static constexpr int kFase = 99;

    // Sets the mixer's sound as what `saida` renders; `saida` and the decks'
    // `decodificador` outlive the booth.
    Cabine(engine::SaidaDeSom& saida, platform::Clock& relogio, platform::Dispatcher& despachante,
           const platform::Decodificador& decodificador);
    ~Cabine();
    Cabine(const Cabine&) = delete;
    Cabine& operator=(const Cabine&) = delete;

private:
    engine::SaidaDeSom& saida_;

public:
    engine::Deck A;
    engine::Deck B;
    engine::djm::SomDjm som;
    devices::DJM900 djm;
    devices::AdaptadorDeDeck adaptadorA;
    devices::AdaptadorDeDeck adaptadorB;
    devices::NXS2 cdj1;
    devices::NXS2 cdj2;

    // The `decks` table: deck number 1 or 2 → its deck, its player, the other deck.
    struct EntradaDeDeck {
        engine::Deck* deck;
        devices::NXS2* painel;
        engine::Deck* outro;
    };
    // Numbers other than 1 and 2 give nullptr.
    const EntradaDeDeck* decks(int numero) const;

private:
    std::array<EntradaDeDeck, 2> decks_;
};

}  // namespace zunda::app
