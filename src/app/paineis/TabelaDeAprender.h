#pragma once
// The LEARN table (#aprender): one row per action offered for learning, with
// its label, its binding in the active mapping ("nota 0b · canal 1",
// "CC 13 · canal 1 · 14 bits", "—") dimmed, and an "aprender" button drawn in
// the last column. The rows are a model over the action list; the bindings
// are a snapshot taken by `mostrar`, so painting reads nothing else.
//
// Thread rules: UI thread only.

#include <QAbstractTableModel>
#include <QStringList>
#include <QTableView>

#include "controller/Mapa.h"
#include "controller/MapasDeFabrica.h"

namespace zunda::app {

class ModeloDeAprender final : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Coluna { kNome, kLigacao, kBotao, kColunas };

    explicit ModeloDeAprender(QObject* pai = nullptr);
    int rowCount(const QModelIndex& pai = {}) const override;
    int columnCount(const QModelIndex& pai = {}) const override;
    QVariant data(const QModelIndex& i, int papel) const override;

    // The bindings of `mapa` (none: every action unbound) and the armed action.
    void mostrar(const controller::Mapa* mapa, const QString& armada);
    const controller::AcaoAprendivel& acao(int linha) const { return controller::ACOES.at(linha); }
    int linhaDe(const std::string& id) const;

private:
    QStringList ligacoes_;
    QString armada_;
};

class TabelaDeAprender final : public QTableView {
    Q_OBJECT
public:
    explicit TabelaDeAprender(QWidget* pai = nullptr);
    ModeloDeAprender& modelo() { return modelo_; }
    // Where a row's "aprender" button is drawn, in the viewport's pixels.
    QRect botao(int linha) const;

Q_SIGNALS:
    // The "aprender" button of a row was pressed.
    void aprender(int linha);

private:
    ModeloDeAprender modelo_;
};

}  // namespace zunda::app
