#pragma once
// The playlist tree beside the browser table (#listas): "Coleção" and the
// DJ's folders and playlists. A click shows that playlist in the table (or
// the whole collection); tracks dragged from the table onto a playlist go
// into it; a node dragged onto a folder, or between rows, moves there.
// "+ Playlist" and "+ Pasta" create one where the selection is and open its
// name for editing; the context menu renames or deletes (deleting asks first,
// and never takes a track out of the collection), and carries a playlist in
// or out as M3U8 and the whole library as the collection XML.
//
// Thread rules: UI thread only.

#include <QWidget>
#include <functional>

#include "app/colecao/ModeloDaColecao.h"
#include "app/colecao/ModeloDasListas.h"
#include "app/colecao/TrocaDeListas.h"

class QLabel;
class QTreeView;

namespace zunda::app {

class ArvoreDasListas final : public QWidget {
    Q_OBJECT
public:
    struct Ligacoes {
        // Asks before a deletion ("Apagar «Sexta»?"); true to go on. A question box when not given.
        std::function<bool(const QString& pergunta)> confirmar;
        // A file to open / where to save one ({title, suggested name, filter}); empty when cancelled.
        // File dialogs when not given.
        std::function<QString(const QString& titulo, const QString& filtro)> escolherArquivo;
        std::function<QString(const QString& titulo, const QString& sugestao, const QString& filtro)> ondeSalvar;
    };

    // All three outlive the widget.
    ArvoreDasListas(library::Biblioteca& biblioteca, ModeloDaColecao& tabela, TrocaDeListas& troca,
                    Ligacoes ligacoes = {}, QWidget* pai = nullptr);
    ~ArvoreDasListas() override;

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
    // The menu's file actions: the dialogs, then the exchange's work.
    void importarM3u8(std::int64_t id);
    void exportarM3u8(std::int64_t id);
    void importarXml();
    void exportarXml();

protected:
    void contextMenuEvent(QContextMenuEvent* e) override;

private:
    void avisar(const QString& texto);
    std::int64_t selecionado() const;

    library::Biblioteca& biblioteca_;
    ModeloDaColecao& tabela_;
    TrocaDeListas& troca_;
    platform::FonteDeEventos::Token tokenTroca_ = 0;
    Ligacoes ligacoes_;
    ModeloDasListas modelo_;
    QTreeView* arvore_ = nullptr;
    QLabel* aviso_ = nullptr;
    std::vector<std::int64_t> abertas_;  // the folders open before a reset
    std::int64_t atual_ = 0;             // and the node that was current
    bool vazia_ = true;                  // the tree had no node before the reset
};

}  // namespace zunda::app
