#include "app/cabine/PicosDaTela.h"

#include "devices/TelaNXS2.h"

namespace zunda::app {

PicosDaTela::PicosDaTela(platform::Dispatcher& despachante) : despachante_(despachante) {}

PicosDaTela::~PicosDaTela() {
    vivo_.encerrar();
}

void PicosDaTela::calcular(engine::Deck& deck, std::function<void()> pronto) {
    const std::shared_ptr<engine::FaixaDoDeck> faixa = deck.track();
    if (!faixa || !faixa->audio || faixa->audio->channels.empty() || !(faixa->bpm > 0) || !faixa->picos.empty()) {
        if (pronto) pronto();
        return;
    }
    std::weak_ptr<engine::FaixaDoDeck> alvo = faixa;
    Trabalho t{faixa->audio, faixa->sr, faixa->bpm, faixa->firstBeat, nullptr};
    t.entregar = [&deck, alvo, pronto = std::move(pronto)](std::vector<float> picos) {
        // Runs on the UI thread, where the deck's track may have changed meanwhile.
        const auto ainda = alvo.lock();
        if (ainda && ainda == deck.track()) ainda->picos = std::move(picos);
        if (pronto) pronto();
    };
    trabalhador_.enviar(std::move(t));
}

void PicosDaTela::ler(Trabalho& t) {
    auto picos = std::make_shared<std::vector<float>>(
        devices::picosAlinhados(t.audio->channels.front(), t.sr, t.bpm, t.primeiro));
    despachante_.post([vivo = vivo_.sinal(), entregar = std::move(t.entregar), picos] {
        if (vivo) entregar(std::move(*picos));
    });
}

}  // namespace zunda::app
