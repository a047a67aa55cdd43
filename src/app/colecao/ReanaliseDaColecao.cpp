#include "app/colecao/ReanaliseDaColecao.h"

#include <algorithm>

#include "platform/Threads.h"

namespace zunda::app {

ReanaliseDaColecao::ReanaliseDaColecao(library::Biblioteca& biblioteca) : biblioteca_(biblioteca) {
    token_ = biblioteca_.on("analisada", [this] { analisada(); });
}

ReanaliseDaColecao::~ReanaliseDaColecao() {
    biblioteca_.off(token_);
}

void ReanaliseDaColecao::reanalisar(const std::vector<std::shared_ptr<library::Faixa>>& faixas) {
    platform::exigirThreadDaUi();
    // A new run after the last one ended starts the count again.
    if (!reanalisando()) {
        antigas_.clear();
        feitas_ = mudaram_ = 0;
    }
    for (const auto& f : faixas) {
        if (!f) continue;
        const bool ja =
            std::any_of(antigas_.begin(), antigas_.end(), [&](const Antiga& a) { return a.faixa == f && !a.feita; });
        if (ja || !biblioteca_.porChave(f->chave)) continue;
        antigas_.push_back({f, f->bpm, f->primeiroMs, f->compasso()});
        biblioteca_.analisar(f);
    }
    emit("mudou");
}

void ReanaliseDaColecao::analisada() {
    const library::Faixa* f = biblioteca_.ultimaAnalisada.get();
    for (Antiga& a : antigas_) {
        if (a.feita || a.faixa.get() != f) continue;
        a.feita = true;
        ++feitas_;
        if (f && f->pronta() && library::gradeMudou(a.bpm, a.primeiroMs, a.compassoMs, *f)) ++mudaram_;
        emit("mudou");
        return;
    }
}

std::string ReanaliseDaColecao::progresso() const {
    if (antigas_.empty()) return {};
    const int total = static_cast<int>(antigas_.size());
    const std::string musicas = total == 1 ? " música" : " músicas";
    if (reanalisando())
        return "Reanalisando " + std::to_string(feitas_ + 1) + " de " + std::to_string(total) + musicas + "...";
    return std::to_string(total) + musicas + (total == 1 ? " reanalisada: " : " reanalisadas: ") +
           std::to_string(mudaram_) + (mudaram_ == 1 ? " grade mudou" : " grades mudaram") +
           " (os cues ficaram onde estavam).";
}

}  // namespace zunda::app
