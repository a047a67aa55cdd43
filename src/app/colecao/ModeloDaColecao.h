#pragma once
// The browser table's model: which records show (the search, the mix order),
// what each of the eleven cells holds, and the view state the list, the
// controller and the header pill share (`selecionada`, `filtro`, `porMix`).
//
// Design notes
// - Rows are indices into the whole collection; `selecionada` is such an
//   index too, so it survives a search that hides it.
// - The search (BuscaDaColecao: text, Camelot keys, BPM ranges) compares
//   against each record's folded title, artist, album and genre, kept per
//   record and folded again only when those fields changed, so a keystroke
//   is one pass over the collection and an analysis finishing folds nothing.
// - A column's header sorts by it: ascending, descending, then back to the
//   collection's order (or the mix order); ties keep the order underneath.
// - With the mix mode on and a reference track, the reference is left out and
//   the rows are sorted by their mix score, highest first; equal scores keep
//   the collection's order.
// - With no rows the table holds a single row (the empty-table text), which
//   the view spans across the eleven columns.
// - It shows the whole collection or one playlist (`mostrarLista`): then the
//   rows are that playlist's tracks in its order, searched and sorted the
//   same way, and "#" is the place in the playlist.
//
// Thread rules: UI thread only.

#include <QAbstractTableModel>
#include <QColor>
#include <QString>
#include <memory>
#include <vector>

#include "app/colecao/BuscaDaColecao.h"
#include "app/colecao/CarregadorDeFaixas.h"
#include "library/Biblioteca.h"

namespace zunda::app {

class ModeloDaColecao final : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Coluna {
        cNumero,
        cTitulo,
        cArtista,
        cBpm,
        cTom,
        cEnergia,
        cMix,
        cTempo,
        cAnalise,
        cCues,
        cCarregar,
        kColunas
    };
    // What the delegate paints beyond the display text.
    enum Papel {
        papelDecks = Qt::UserRole + 1,  // int: bit 0 deck 1 holds the record, bit 1 deck 2
        papelCamelot,                   // QString, empty without a key
        papelCasa,                      // bool: the key goes with the reference's
        papelNomeDoTom,                 // QString
        papelEnergia,                   // int 1…10, 0 for none
        papelMix,                       // int 0…100, or invalid when no score shows
        papelPronta,                    // bool
        papelSelecionada,               // bool
        papelVazia,                     // bool: the empty-table row
        papelCor,                       // QColor of the DJ's track colour; invalid for none
        papelNota,                      // int 0…5 stars
    };
    static constexpr const char* kTextoVazio = "Arraste músicas para cá ou clique em + Músicas";
    static constexpr const char* kTextoDaListaVazia = "Playlist vazia: arraste músicas da coleção para ela";

    // Both outlive the model. It repaints on the collection's changes and the
    // loader's loads and cue edits.
    ModeloDaColecao(library::Biblioteca& biblioteca, CarregadorDeFaixas& carregador, QObject* pai = nullptr);
    ~ModeloDaColecao() override;

    // ---- View state.
    int selecionada() const { return selecionada_; }
    // Sets the selection (no repaint; pintarLista() shows it).
    void selecionar(int indice) { selecionada_ = indice; }
    const QString& filtro() const { return filtro_; }
    // The box's text, lower-cased; repaints.
    void definirFiltro(const QString& texto);
    bool porMix() const { return porMix_; }
    // Toggles the mix mode; repaints.
    void alternarMix();
    // The next step of sorting by `coluna`: ascending, descending, none (a
    // column that does not sort is ignored); repaints.
    void ordenarPor(int coluna);
    // The sorted column, or -1 in the collection's order.
    int colunaDaOrdem() const { return ordem_; }
    bool crescente() const { return crescente_; }
    // Whether a column's header sorts.
    static bool ordenavel(int coluna) { return coluna >= 0 && coluna < kColunas && coluna != cCarregar; }

    // Shows one playlist (0: the whole collection); repaints. A folder or an
    // unknown id shows the collection.
    void mostrarLista(std::int64_t id);
    std::int64_t lista() const { return lista_; }

    // Recomputes the rows, the reference and the texts, and repaints.
    void pintarLista();

    // ---- Rows.
    bool vazia() const { return linhas_.empty(); }
    // The collection index shown on a row; -1 for the empty-table row.
    int indiceDaLinha(int linha) const;
    // The row showing a collection index; -1 when hidden.
    int linhaDoIndice(int indice) const;
    std::shared_ptr<library::Faixa> faixaDaLinha(int linha) const;
    // The row's place in the playlist shown (0 first); -1 when the collection shows.
    int lugarDaLinha(int linha) const;
    // The reference track of the last paint.
    const std::shared_ptr<library::Faixa>& referencia() const { return ref_; }

    // "#bMix": "Combina com: {title}" (or "...") while on, "Combina com o que toca" while off.
    QString textoDoMix() const;
    // "#pBib": "{total} músicas · {ready} analisadas".
    QString textoDaBiblioteca() const;

    // energy colour: hue 120 − (e − 1) × 13, saturation 75 %, lightness 55 %.
    static QColor corEnergia(int e);
    // The energy column's tooltip: what the 1 to 10 scale is made of.
    static QString textoDaEnergia();
    // The Camelot badge's colour: hue = the code's number × 30 (0 without one), 70 %, 62 %.
    static QColor corDoTom(const QString& camelot);
    // m:ss, seconds rounded down.
    static QString mmss(double segundos);

    // ---- QAbstractTableModel.
    int rowCount(const QModelIndex& pai = {}) const override;
    int columnCount(const QModelIndex& pai = {}) const override;
    QVariant data(const QModelIndex& indice, int papel) const override;
    QVariant headerData(int secao, Qt::Orientation orientacao, int papel) const override;

Q_SIGNALS:
    // After every pintarLista(): the button, the pill and the spans follow.
    void pintada();

private:
    void refazerBusca();
    void ordenar();
    void aplicarOrdem(const std::vector<std::size_t>& ordem);
    // Tells the view how the rows went from the old ones to linhas_/lugares_.
    void avisarMudanca(const std::vector<int>& linhasAntes, const std::vector<int>& lugaresAntes);

    library::Biblioteca& biblioteca_;
    CarregadorDeFaixas& carregador_;
    std::vector<platform::FonteDeEventos::Token> tokensBib_;
    std::vector<platform::FonteDeEventos::Token> tokensCarga_;

    int selecionada_ = 0;
    QString filtro_;
    BuscaDaColecao pedido_;
    bool porMix_ = false;
    int ordem_ = -1;
    bool crescente_ = true;

    // Per collection index: BuscaDaColecao::textoDeBusca, and what it was folded from.
    struct TextoDeBusca {
        std::string fonte;
        QString dobrado;
    };
    std::vector<TextoDeBusca> busca_;
    bool buscaSuja_ = true;
    std::int64_t lista_ = 0;
    std::vector<int> linhas_;   // collection indices
    std::vector<int> lugares_;  // per row, its place in the playlist shown (1-based); empty for the collection
    std::vector<int> notas_;    // per row, with a reference; empty without
    std::shared_ptr<library::Faixa> ref_;
    QString camelotDaRef_;
    std::shared_ptr<library::Faixa> noDeck_[2];
    int prontas_ = 0;
};

}  // namespace zunda::app
