#include "app/colecao/VigiaDeHotCues.h"

#include <string>

namespace zunda::app {

VigiaDeHotCues::VigiaDeHotCues(Cabine& cabine, CarregadorDeFaixas& carregador, Desfazer& desfazer)
    : cabine_(cabine), carregador_(carregador), desfazer_(desfazer) {
    for (int n = 1; n <= 2; ++n) {
        engine::Deck& d = *cabine_.decks(n)->deck;
        tokens_[static_cast<std::size_t>(n - 1)] = {d.on("cue", [this, n] { mudou(n); }),
                                                    d.on("load", [this, n] { fotografar(n); })};
        fotografar(n);
    }
    carregou_ = carregador_.on("carregou", [this] {
        for (int n = 1; n <= 2; ++n)
            fotografar(n);
    });
}

VigiaDeHotCues::~VigiaDeHotCues() {
    for (int n = 1; n <= 2; ++n) {
        for (const platform::FonteDeEventos::Token t : tokens_[static_cast<std::size_t>(n - 1)])
            cabine_.decks(n)->deck->off(t);
    }
    carregador_.off(carregou_);
}

void VigiaDeHotCues::fotografar(int n) {
    const engine::Deck& d = *cabine_.decks(n)->deck;
    vistos_[static_cast<std::size_t>(n - 1)] = {d.track(), d.hotCues()};
}

void VigiaDeHotCues::mudou(int n) {
    engine::Deck& d = *cabine_.decks(n)->deck;
    Visto& visto = vistos_[static_cast<std::size_t>(n - 1)];
    // A track put on the deck without a load (adopted directly): nothing to compare with yet.
    if (visto.faixa.lock() == d.track() && d.track()) {
        for (int k = 0; k < engine::Deck::kHotCues; ++k) {
            const auto antes = visto.cues[static_cast<std::size_t>(k)];
            if (!antes || d.hotCues()[static_cast<std::size_t>(k)]) continue;
            std::weak_ptr<engine::FaixaDoDeck> faixa = d.track();
            const std::string qual =
                "hot cue " + std::string(1, static_cast<char>('A' + k)) + " do CDJ " + std::to_string(n);
            desfazer_.registrar({qual + " de volta",
                                 [&d, faixa, k, pos = *antes] {
                                     if (faixa.lock() == d.track()) d.devolverHotCue(k, pos);
                                 },
                                 {}},
                                "Apagou o " + qual + ". Ctrl+Z traz de volta.");
        }
    }
    fotografar(n);
}

}  // namespace zunda::app
