#pragma once
// The browser table (#lista): a view over ModeloDaColecao painted by
// DelegadoDaColecao, and the table's input. A click selects the row's track;
// then "1" and "2" load it onto that deck (Shift: even onto a playing deck),
// the "×" at the far end of the cell takes it out of the collection (the file
// stays where it is; the first time in a session asks, and Ctrl+Z brings it
// back), anywhere else repaints. A double click loads onto the first deck
// that is not playing. A load a playing deck refuses makes its row flash.
// With the focus the arrows move the selection, Enter loads onto deck 1
// (Shift+Enter deck 2) and Delete takes the track out. A column's header
// sorts by it.
//
// Thread rules: UI thread only.

#include <QMenu>
#include <QTableView>
#include <functional>
#include <memory>

#include "app/colecao/CarregadorDeFaixas.h"
#include "app/colecao/DelegadoDaColecao.h"
#include "app/colecao/ModeloDaColecao.h"

class QTimer;

namespace zunda::app {

class Colecao;

class ListaDaColecao final : public QTableView {
    Q_OBJECT
public:
    // Asks before the session's first removal; true to go on.
    using Confirmar = std::function<bool(const QString& pergunta)>;

    // The tooltip of "×": the file stays on this computer, whichever it is.
    static QString dicaDoTirar();
    // The question before the session's first removal.
    static QString perguntaDoTirar(const QString& titulo);
    // Times a refused row flashes.
    static constexpr int kPiscadas = 3;

    // The collection outlives the list. Without `confirmar` a dialog asks.
    explicit ListaDaColecao(Colecao& colecao, Confirmar confirmar = {}, QWidget* pai = nullptr);
    ~ListaDaColecao() override;

    DelegadoDaColecao& delegado() { return delegado_; }
    // Scrolls the selected track into view (after the controller moved it).
    void mostrarSelecionada();
    // The tooltip at a viewport point: the load cell's buttons have their own.
    QString dicaEm(const QPoint& pos) const;

    // What the keys do, wherever the focus is.
    void moverSelecao(int passo);
    void carregarSelecionada(int deck, bool forcar = false);
    void tirarSelecionada();
    // The row flashing now for a refused load, or -1.
    int linhaPiscando() const { return delegado_.linhaRecusada; }
    // Fills the menu a right click opens, with the track of the row clicked
    // (null off the rows); no menu when not set or left empty.
    std::function<void(QMenu& menu, const std::shared_ptr<library::Faixa>& f)> menuDaLinha;
    // The menu a right click at a viewport point opens (selecting that row);
    // null when there is none.
    std::unique_ptr<QMenu> menuEm(const QPoint& pos);

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool viewportEvent(QEvent* e) override;

private:
    // The load button under a point, or kBotoes.
    DelegadoDaColecao::Botao botaoEm(const QPoint& pos) const;
    void aoPintar();
    void tirar(const std::shared_ptr<library::Faixa>& f);
    void piscar();

    Colecao& colecao_;
    ModeloDaColecao& modelo_;
    CarregadorDeFaixas& carregador_;
    Confirmar confirmar_;
    bool perguntou_ = false;
    DelegadoDaColecao delegado_;
    QTimer* pisca_ = nullptr;
    int piscadas_ = 0;
    platform::FonteDeEventos::Token recusou_ = 0;
};

}  // namespace zunda::app
