#pragma once
// The help overlay (F1 or "?"): every key of the map by group, and the place
// to change them -- a click on a key (or Enter on its row) waits for the new
// one (Esc cancels, Backspace leaves the action without a key) -- with the
// defaults a click away, and the setting "Carregar em deck tocando". Changes
// go to `aoMudar`, which stores them.
//
// Thread rules: UI thread only.

#include <QFrame>
#include <functional>

#include "app/teclado/MapaDeTeclas.h"

class QCheckBox;
class QTableWidget;

namespace zunda::app {

class TecladoDaCabine;

class AjudaDoTeclado final : public QFrame {
    Q_OBJECT
public:
    static constexpr int kColunaDaTecla = 2;

    // The overlay covers `pai` while it shows; the map and the keyboard outlive it.
    AjudaDoTeclado(MapaDeTeclas& mapa, TecladoDaCabine& teclado, QWidget* pai);

    // Told after every change of a key or of the setting.
    std::function<void()> aoMudar;
    // The setting's box, set from outside when the overlay opens.
    QCheckBox* emDeckTocando() const { return emDeckTocando_; }
    QTableWidget* tabela() const { return tabela_; }

    void mostrar();
    // Waits for the new key of a row (what a click on its key does).
    void capturar(int linha);
    int capturando() const { return capturando_; }
    // The table's rows again from the map.
    void preencher();

protected:
    bool eventFilter(QObject* alvo, QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void encerrarCaptura();

    MapaDeTeclas& mapa_;
    TecladoDaCabine& teclado_;
    QTableWidget* tabela_ = nullptr;
    QCheckBox* emDeckTocando_ = nullptr;
    int capturando_ = -1;
};

}  // namespace zunda::app
