#pragma once
// The collection view as the controller's actions see it: the same selection
// the browser shows (an index into the whole collection) and the same loader
// the browser's buttons use.
//
// Thread rules: UI thread only.

#include <functional>

#include "app/colecao/CarregadorDeFaixas.h"
#include "app/colecao/ModeloDaColecao.h"
#include "controller/Alvos.h"

namespace zunda::app {

class ColecaoDaControladora final : public controller::ColecaoControlavel {
public:
    // Everything given outlives the adapter. `mostrar` (may be empty) scrolls
    // the list to the selection after a move.
    ColecaoDaControladora(library::Biblioteca& biblioteca, ModeloDaColecao& modelo, CarregadorDeFaixas& carregador)
        : biblioteca_(biblioteca), modelo_(modelo), carregador_(carregador) {}

    std::function<void()> mostrar;

    int quantidade() const override { return static_cast<int>(biblioteca_.faixas().size()); }
    int selecionada() const override { return modelo_.selecionada(); }
    void selecionar(int indice) override {
        modelo_.selecionar(indice);
        modelo_.pintarLista();
        if (mostrar) mostrar();
    }
    void carregar(int indice, int deck) override {
        const auto& faixas = biblioteca_.faixas();
        if (indice < 0 || indice >= static_cast<int>(faixas.size())) return;
        carregador_.carregar(deck, faixas[static_cast<std::size_t>(indice)]);
    }

private:
    library::Biblioteca& biblioteca_;
    ModeloDaColecao& modelo_;
    CarregadorDeFaixas& carregador_;
};

}  // namespace zunda::app
