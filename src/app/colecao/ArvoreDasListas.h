#pragma once
// The playlist tree beside the browser table (#listas): "Coleção" and the
// DJ's folders and playlists. A click shows that playlist in the table (or
// the whole collection); tracks dragged from the table onto a playlist go
// into it; a node dragged onto a folder, or between rows, moves there.
// "+ Playlist" and "+ Pasta" create one where the selection is and open its
// name for editing; the context menu renames or deletes (deleting asks first,
// and never takes a track out of the collection).
//
// Thread rules: UI thread only.

#include <QWidget>
#include <functional>

#include "app/colecao/ModeloDaColecao.h"
#include "app/colecao/ModeloDasListas.h"

class QLabel;
class QTreeView;

namespace zunda::app {

class ArvoreDasListas final : public QWidget {
    Q_OBJECT
public:
    struct Ligacoes {
        // Asks before a deletion ("Apagar «Sexta»?"); true to go on. A question box when not given.
        std::function<bool(const QString& pergunta)> confirmar;
    };

    // Both outlive the widget.
    ArvoreDasListas(library::Biblioteca& biblioteca, ModeloDaColecao& tabela, Ligacoes ligacoes = {},
                    QWidget* pai = nullptr);

    ModeloDasListas& modelo() { return modelo_; }
    QTreeView* arvore() const { return arvore_; }
    // The notice under the tree: what a drop did, or why a change was refused.
    QLabel* aviso() const { return aviso_; }

    // The actions of the buttons and the menu, on the node `id` (0: "Coleção").
    // A new playlist or folder goes into `id` when it is a folder, else beside it.
    std::int64_t novaLista(std::int64_t id, bool pasta);
    void apagar(std::int64_t id);
    // Shows the node in the table: a playlist, or the collection for anything else.
    void mostrar(std::int64_t id);

protected:
    void contextMenuEvent(QContextMenuEvent* e) override;

private:
    void avisar(const QString& texto);
    std::int64_t selecionado() const;

    library::Biblioteca& biblioteca_;
    ModeloDaColecao& tabela_;
    Ligacoes ligacoes_;
    ModeloDasListas modelo_;
    QTreeView* arvore_ = nullptr;
    QLabel* aviso_ = nullptr;
    std::vector<std::int64_t> abertas_;  // the folders open before a reset
    std::int64_t atual_ = 0;             // and the node that was current
    bool vazia_ = true;                  // the tree had no node before the reset
};

}  // namespace zunda::app
