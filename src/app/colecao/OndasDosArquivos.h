#pragma once
// The strips' picture of a track loaded from a file outside the collection
// (--deck1, a controller's load of a file): its waveforms are made once from
// the audio the deck decoded, on a worker, and its grid is the deck's own
// tempo analysis once that arrives. A collection track never comes here: its
// record brings both (CarregadorDeFaixas).
//
// Thread rules: UI thread only; the waveforms are made on the worker and land
// through the dispatcher. Events: "ondas" (a deck's snapshot changed).

#include <array>
#include <memory>

#include "app/cabine/Cabine.h"
#include "app/colecao/CarregadorDeFaixas.h"
#include "platform/Dispatcher.h"
#include "platform/FilaDeTrabalho.h"
#include "platform/FonteDeEventos.h"
#include "platform/Vivo.h"

namespace zunda::app {

class OndasDosArquivos : public platform::FonteDeEventos {
public:
    // The booth outlives this object.
    OndasDosArquivos(Cabine& cabine, platform::Dispatcher& ui);
    ~OndasDosArquivos();
    OndasDosArquivos(const OndasDosArquivos&) = delete;
    OndasDosArquivos& operator=(const OndasDosArquivos&) = delete;

    // Deck `n`'s snapshot while it holds a track loaded from a file (its
    // waveforms null until made); an empty one otherwise.
    const OndaDoDeck& onda(int n) const;

private:
    struct Pedido {
        int n = 1;
        std::weak_ptr<engine::FaixaDoDeck> faixa;
        engine::PonteiroDoAudio audio;
        double sr = 44100;
        std::shared_ptr<const analysis::OndasCdj> ondas;
    };
    void carregou(int n);
    void analisou(int n);
    void fazer(Pedido& p);

    Cabine& cabine_;
    platform::Dispatcher& ui_;
    std::array<OndaDoDeck, 2> ondas_;
    std::array<std::weak_ptr<engine::FaixaDoDeck>, 2> de_;  // the track each snapshot is of
    std::array<platform::FonteDeEventos::Token, 4> tokens_{};
    platform::Vivo vivo_;
    platform::FilaDeTrabalho<Pedido> trabalho_{[this](Pedido& p) { fazer(p); }};
};

}  // namespace zunda::app
