#pragma once
// Makes a deleted hot cue undoable, whatever deleted it (a Shift-press on the
// pad, the controller, a key): after each "cue" of a deck, a slot that held a
// position and is empty now becomes a step of the session's undo, which puts
// the cue back while the same track is on the deck and the slot still empty.
// A load (the deck's own "load" of a file from anywhere, the loader's
// "carregou" of a record) takes a new picture of the deck's cues.
//
// Thread rules: UI thread only.

#include <array>
#include <memory>
#include <optional>

#include "app/Desfazer.h"
#include "app/cabine/Cabine.h"
#include "app/colecao/CarregadorDeFaixas.h"

namespace zunda::app {

class VigiaDeHotCues {
public:
    // Everything given outlives the watcher.
    VigiaDeHotCues(Cabine& cabine, CarregadorDeFaixas& carregador, Desfazer& desfazer);
    ~VigiaDeHotCues();
    VigiaDeHotCues(const VigiaDeHotCues&) = delete;
    VigiaDeHotCues& operator=(const VigiaDeHotCues&) = delete;

private:
    struct Visto {
        std::weak_ptr<engine::FaixaDoDeck> faixa;
        std::array<std::optional<double>, engine::Deck::kHotCues> cues{};
    };
    void fotografar(int n);
    void mudou(int n);

    Cabine& cabine_;
    CarregadorDeFaixas& carregador_;
    Desfazer& desfazer_;
    std::array<Visto, 2> vistos_;
    std::array<std::array<platform::FonteDeEventos::Token, 2>, 2> tokens_{};  // per deck: "cue", "load"
    platform::FonteDeEventos::Token carregou_ = 0;
};

}  // namespace zunda::app
