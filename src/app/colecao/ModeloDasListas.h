#pragma once
// The playlist tree beside the browser table: a model over the collection's
// ArvoreDeListas with "Coleção" as its first row (the whole collection), then
// the folders and playlists as the DJ ordered them.
//
// Design notes
// - It takes drops: tracks (kMimeDeFaixas, from the table) onto a playlist
//   go into it; a node (kMimeDeLista, from this tree) dropped on a folder or
//   between rows moves there. A rename is an edit of the row.
// - Refusals of the tree (a name already used, a folder into itself) come
//   back as `recusado` with the reason for the user; nothing changes.
// - It resets on the collection's "listas" event when rows came, went or
//   moved; the view keeps what was open by the ids (`abertas`). A rename or a
//   count only repaints the rows, so the editor a rename came from is never
//   reset away under the view.
//
// Thread rules: UI thread only.

#include <QAbstractItemModel>
#include <QMimeData>
#include <map>
#include <memory>
#include <vector>

#include "library/Biblioteca.h"

namespace zunda::app {

class ModeloDasListas final : public QAbstractItemModel {
    Q_OBJECT
public:
    static constexpr const char* kMimeDeFaixas = "application/x-zunda-faixas";
    static constexpr const char* kMimeDeLista = "application/x-zunda-lista";
    // Tracks as the table drags them: their keys, one a line.
    static QMimeData* mimeDasFaixas(const std::vector<std::shared_ptr<library::Faixa>>& faixas);
    static std::vector<std::shared_ptr<library::Faixa>> faixasDoMime(const QMimeData* mime,
                                                                     const library::Biblioteca& biblioteca);

    // `biblioteca` outlives the model.
    explicit ModeloDasListas(library::Biblioteca& biblioteca, QObject* pai = nullptr);
    ~ModeloDasListas() override;

    // The node of a row: 0 for "Coleção", else a ListaDeReproducao id.
    std::int64_t idDe(const QModelIndex& i) const;
    QModelIndex indiceDe(std::int64_t id) const;

    int rowCount(const QModelIndex& pai = {}) const override;
    int columnCount(const QModelIndex& pai = {}) const override;
    QModelIndex index(int linha, int coluna, const QModelIndex& pai = {}) const override;
    QModelIndex parent(const QModelIndex& filho) const override;
    QVariant data(const QModelIndex& i, int papel) const override;
    bool setData(const QModelIndex& i, const QVariant& valor, int papel) override;
    Qt::ItemFlags flags(const QModelIndex& i) const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indices) const override;
    Qt::DropActions supportedDropActions() const override;
    Qt::DropActions supportedDragActions() const override;
    bool canDropMimeData(const QMimeData* mime, Qt::DropAction acao, int linha, int coluna,
                         const QModelIndex& pai) const override;
    bool dropMimeData(const QMimeData* mime, Qt::DropAction acao, int linha, int coluna,
                      const QModelIndex& pai) override;

Q_SIGNALS:
    // The tree refused a change; the text says why.
    void recusado(const QString& porque);
    // Tracks went into a playlist ("3 músicas em «Sexta»").
    void colocadas(const QString& texto);

private:
    // Each folder's children as the collection has them now (0: the top).
    std::map<std::int64_t, std::vector<std::int64_t>> filhosDaArvore() const;
    const std::vector<std::int64_t>& filhosDe(std::int64_t pai) const;
    // The folder a drop lands in and its place there; false when it may not land.
    bool lugarDoSoltar(int linha, const QModelIndex& pai, std::int64_t& pasta, int& posicao) const;

    library::Biblioteca& biblioteca_;
    platform::FonteDeEventos::Token token_ = 0;
    std::map<std::int64_t, std::vector<std::int64_t>> filhos_;  // by folder (0: the top)
};

}  // namespace zunda::app
