#include "app/colecao/OndasDosArquivos.h"

#include <utility>

#include "analysis/OndasCdj.h"

namespace zunda::app {

OndasDosArquivos::OndasDosArquivos(Cabine& cabine, platform::Dispatcher& ui) : cabine_(cabine), ui_(ui) {
    for (int n = 1; n <= 2; ++n) {
        engine::Deck& d = *cabine_.decks(n)->deck;
        const auto i = static_cast<std::size_t>(2 * (n - 1));
        tokens_[i] = d.on("load", [this, n] { carregou(n); });
        tokens_[i + 1] = d.on("analyzed", [this, n] { analisou(n); });
    }
}

OndasDosArquivos::~OndasDosArquivos() {
    vivo_.encerrar();
    for (int n = 1; n <= 2; ++n) {
        engine::Deck& d = *cabine_.decks(n)->deck;
        const auto i = static_cast<std::size_t>(2 * (n - 1));
        d.off(tokens_[i]);
        d.off(tokens_[i + 1]);
    }
}

const OndaDoDeck& OndasDosArquivos::onda(int n) const {
    static const OndaDoDeck vazia;
    if (n < 1 || n > 2) return vazia;
    const auto i = static_cast<std::size_t>(n - 1);
    const auto t = de_[i].lock();
    return t && t == cabine_.decks(n)->deck->track() ? ondas_[i] : vazia;
}

void OndasDosArquivos::carregou(int n) {
    const engine::Deck& d = *cabine_.decks(n)->deck;
    const auto i = static_cast<std::size_t>(n - 1);
    ondas_[i] = {};
    de_[i].reset();
    // A collection track's record brings its waveforms.
    if (!d.track() || !d.track()->faixa.empty() || !d.track()->audio) return;
    de_[i] = d.track();
    ondas_[i].titulo = d.track()->name;
    analisou(n);
    trabalho_.enviar({n, d.track(), d.track()->audio, d.track()->sr, nullptr});
}

void OndasDosArquivos::analisou(int n) {
    const engine::Deck& d = *cabine_.decks(n)->deck;
    const auto i = static_cast<std::size_t>(n - 1);
    if (!d.track() || de_[i].lock() != d.track() || !d.track()->analyzed) return;
    ondas_[i].bpm = d.track()->bpm;
    ondas_[i].primeiroMs = d.track()->firstBeat / d.track()->sr * 1000;
    ondas_[i].compassoMs = ondas_[i].primeiroMs;
    emit("ondas");
}

// Worker: the waveforms from the mono mix, as the collection's analysis makes them.
void OndasDosArquivos::fazer(Pedido& p) {
    const auto& canais = p.audio->channels;
    std::vector<float> mono(canais.front().size());
    const std::vector<float>& l = canais.front();
    const std::vector<float>& r = canais.back();
    for (std::size_t k = 0; k < mono.size(); ++k)
        mono[k] = (l[k] + r[k]) * 0.5f;
    p.ondas = std::make_shared<const analysis::OndasCdj>(analysis::ondasCdj(mono, p.sr));
    p.audio.reset();
    ui_.post([this, vivo = vivo_.sinal(), pedido = std::make_shared<Pedido>(std::move(p))] {
        if (!vivo) return;
        const auto i = static_cast<std::size_t>(pedido->n - 1);
        const auto t = pedido->faixa.lock();
        if (!t || de_[i].lock() != t) return;  // another track came meanwhile
        ondas_[i].ondas = std::move(pedido->ondas);
        emit("ondas");
    });
}

}  // namespace zunda::app
