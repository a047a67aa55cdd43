#pragma once
// The browser table (#lista): a view over ModeloDaColecao painted by
// DelegadoDaColecao, and the table's input. A click selects the row's track;
// then "×" takes it out of the collection (the file stays where it is), "1"
// and "2" load it onto that deck, anywhere else repaints. A double click
// loads onto deck 1, with Shift onto deck 2. A column's header sorts by it.
//
// Thread rules: UI thread only.

#include <QMenu>
#include <QTableView>
#include <functional>
#include <memory>

#include "app/colecao/CarregadorDeFaixas.h"
#include "app/colecao/DelegadoDaColecao.h"
#include "app/colecao/ModeloDaColecao.h"

namespace zunda::app {

class ListaDaColecao final : public QTableView {
    Q_OBJECT
public:
    static constexpr const char* kDicaDoTirar = "Tirar da coleção (o arquivo no Mac fica)";

    // Everything given outlives the list.
    ListaDaColecao(ModeloDaColecao& modelo, library::Biblioteca& biblioteca, CarregadorDeFaixas& carregador,
                   QWidget* pai = nullptr);

    DelegadoDaColecao& delegado() { return delegado_; }
    // Scrolls the selected track into view (after the controller moved it).
    void mostrarSelecionada();
    // The tooltip at a viewport point: the load cell's "×" has one of its own.
    QString dicaEm(const QPoint& pos) const;

    // Fills the menu a right click opens, with the track of the row clicked
    // (null off the rows); no menu when not set or left empty.
    std::function<void(QMenu& menu, const std::shared_ptr<library::Faixa>& f)> menuDaLinha;
    // The menu a right click at a viewport point opens (selecting that row);
    // null when there is none.
    std::unique_ptr<QMenu> menuEm(const QPoint& pos);

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    bool viewportEvent(QEvent* e) override;

private:
    // The load button under a point, or kBotoes.
    DelegadoDaColecao::Botao botaoEm(const QPoint& pos) const;
    void aoPintar();

    ModeloDaColecao& modelo_;
    library::Biblioteca& biblioteca_;
    CarregadorDeFaixas& carregador_;
    DelegadoDaColecao delegado_;
};

}  // namespace zunda::app
