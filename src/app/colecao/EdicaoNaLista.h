#pragma once
// What the browser table does with the DJ's own marks and the playlists,
// kept beside the table's own input: dragging a track out of the table (onto
// a playlist of the tree), dropping it back to reorder the playlist shown,
// and its part of the row's context menu: colour, rating, comment,
// "Adicionar à playlist" and "Tirar desta playlist". It watches the table's
// viewport, so the table's clicks, loads and hover stay as they are.
//
// Thread rules: UI thread only.

#include <QObject>
#include <QPoint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/colecao/ModeloDaColecao.h"

class QMenu;
class QTableView;

namespace zunda::app {

class EdicaoNaLista final : public QObject {
    Q_OBJECT
public:
    struct Ligacoes {
        // Asks for a comment, starting from the current one; nothing when cancelled.
        // A text dialog when not given.
        std::function<std::optional<QString>(const QString& atual)> pedirComentario;
    };

    // Everything given outlives the object, which lives as long as the table.
    EdicaoNaLista(QTableView& tabela, ModeloDaColecao& modelo, library::Biblioteca& biblioteca, Ligacoes ligacoes = {});

    // The menu's actions: set, store, repaint. `cor` 0…8, `nota` 0…5.
    void definirCor(const std::shared_ptr<library::Faixa>& f, int cor);
    void definirNota(const std::shared_ptr<library::Faixa>& f, int nota);
    void definirComentario(const std::shared_ptr<library::Faixa>& f, const QString& texto);
    // The row's menu entries for the track.
    void acrescentarAoMenu(QMenu& menu, const std::shared_ptr<library::Faixa>& f);
    // A track dropped on row `linha` of the playlist shown (the row count: at its end).
    void soltarNaLista(const std::vector<std::shared_ptr<library::Faixa>>& faixas, int linha);

protected:
    bool eventFilter(QObject* alvo, QEvent* e) override;

private:
    void arrastar(const std::shared_ptr<library::Faixa>& f);

    QTableView& tabela_;
    ModeloDaColecao& modelo_;
    library::Biblioteca& biblioteca_;
    Ligacoes ligacoes_;
    QPoint apertou_;
    std::shared_ptr<library::Faixa> apertada_;
};

}  // namespace zunda::app
