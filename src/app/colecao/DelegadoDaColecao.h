#pragma once
// Paints the browser table's cells from the model's roles: the deck badges
// before the title, the Camelot badge (with its green outline when it goes
// with the reference) and the key's name, the energy badge, the orange mix
// score, right-aligned figures, the state in green when analysed, the three
// load buttons; the selected row and the row under the pointer.
//
// The load buttons' places come from botaoDaCarga(), their hit targets
// (never under 24 px, the row's full height) from alvoDaCarga(), which the
// list's hit test and the tests use too. "×" sits at the far end of the cell,
// away from "1" and "2".
//
// Thread rules: UI thread only.

#include <QStyledItemDelegate>

namespace zunda::app {

class DelegadoDaColecao final : public QStyledItemDelegate {
    Q_OBJECT
public:
    // The load cell's buttons: "1", "2" and "×".
    enum Botao { botao1, botao2, botaoTirar, kBotoes };
    static constexpr int kAlturaDaLinha = 30;
    static constexpr int kLarguraDaCarga = 132;

    explicit DelegadoDaColecao(QObject* pai = nullptr) : QStyledItemDelegate(pai) {}

    // The button's rectangle inside a load cell.
    static QRect botaoDaCarga(const QRect& celula, Botao qual);
    // Where a press counts for it: the button grown to the row's height.
    static QRect alvoDaCarga(const QRect& celula, Botao qual);

    // The row under the pointer (-1: none); the list keeps it current.
    int linhaSobOPonteiro = -1;
    // The row of a refused load (-1: none) and whether its flash is lit now.
    int linhaRecusada = -1;
    bool piscaAcesa = false;

    void paint(QPainter* p, const QStyleOptionViewItem& opcao, const QModelIndex& indice) const override;
    QSize sizeHint(const QStyleOptionViewItem& opcao, const QModelIndex& indice) const override;
};

}  // namespace zunda::app
