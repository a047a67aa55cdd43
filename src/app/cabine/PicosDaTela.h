#pragma once
// The screen's waveform peaks for a track loaded from a file: once the deck
// knows the tempo and first beat, the beat-aligned peaks are read from the
// decoded audio on a worker and stored in the deck's track, so the player's
// screen can walk the grid. (Tracks from the collection arrive with theirs.)
//
// Thread rules: construction, calcular() and destruction on the UI thread;
// the reading runs on the worker, the result lands through the dispatcher.

#include <functional>
#include <memory>
#include <vector>

#include "engine/deck/Deck.h"
#include "platform/Dispatcher.h"
#include "platform/FilaDeTrabalho.h"
#include "platform/Vivo.h"

namespace zunda::app {

class PicosDaTela {
public:
    explicit PicosDaTela(platform::Dispatcher& despachante);
    ~PicosDaTela();
    PicosDaTela(const PicosDaTela&) = delete;
    PicosDaTela& operator=(const PicosDaTela&) = delete;

    // Reads the peaks of the deck's track when it has audio and a tempo but no
    // peaks yet; `pronto` runs afterwards on the UI thread (at once when there
    // is nothing to read). Peaks for a track the deck no longer holds are
    // dropped. The deck must outlive this object.
    void calcular(engine::Deck& deck, std::function<void()> pronto);

private:
    struct Trabalho {
        engine::PonteiroDoAudio audio;
        double sr = 0;
        double bpm = 0;
        double primeiro = 0;
        std::function<void(std::vector<float>)> entregar;
    };
    void ler(Trabalho& t);

    platform::Dispatcher& despachante_;
    platform::Vivo vivo_;
    platform::FilaDeTrabalho<Trabalho> trabalhador_{[this](Trabalho& t) { ler(t); }};
};

}  // namespace zunda::app
