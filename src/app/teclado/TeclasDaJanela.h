#pragma once
// The keyboard as the program mounts it: the stored map, the filter that
// plays it over the whole window, the help overlay (F1 or "?"), and what each
// action does -- the controller's table for the deck controls (so a key acts
// as the same control of a controller does), the players' tempo, a nudge of
// the platter while held, the list, the search box, the browser's height,
// the session's undo and quitting.
//
// Thread rules: UI thread only.

#include <memory>

#include "app/teclado/MapaDeTeclas.h"
#include "platform/KeyValueStore.h"

namespace zunda::controller {
class TabelaDeAcoes;
}

namespace zunda::app {

class AjudaDoTeclado;
class Cabine;
class Colecao;
class JanelaPrincipal;
class NavegadorDaColecao;
class TecladoDaCabine;

class TeclasDaJanela {
public:
    // How much a held nudge speeds up or slows the platter (4 %).
    static constexpr double kEmpurrao = 0.04;

    // Everything given outlives the keys; the widgets belong to the window.
    TeclasDaJanela(JanelaPrincipal& janela, Cabine& cabine, Colecao& colecao, NavegadorDaColecao& navegador,
                   const controller::TabelaDeAcoes& tabela, platform::KeyValueStore& ajustes);
    ~TeclasDaJanela();
    TeclasDaJanela(const TeclasDaJanela&) = delete;
    TeclasDaJanela& operator=(const TeclasDaJanela&) = delete;

    MapaDeTeclas& mapa() { return mapa_; }
    TecladoDaCabine& teclado() { return *teclado_; }
    AjudaDoTeclado& ajuda() { return *ajuda_; }

private:
    MapaDeTeclas mapa_;
    TecladoDaCabine* teclado_ = nullptr;  // the window's
    AjudaDoTeclado* ajuda_ = nullptr;     // the window's
};

}  // namespace zunda::app
