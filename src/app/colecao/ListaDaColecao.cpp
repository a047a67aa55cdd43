#include "app/colecao/ListaDaColecao.h"

#include <QHeaderView>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QToolTip>

namespace zunda::app {

namespace {
using M = ModeloDaColecao;
}

ListaDaColecao::ListaDaColecao(ModeloDaColecao& modelo, library::Biblioteca& biblioteca, CarregadorDeFaixas& carregador,
                               QWidget* pai)
    : QTableView(pai), modelo_(modelo), biblioteca_(biblioteca), carregador_(carregador) {
    setObjectName(QStringLiteral("lista"));
    setModel(&modelo_);
    setItemDelegate(&delegado_);
    setMouseTracking(true);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFocusPolicy(Qt::NoFocus);
    setShowGrid(false);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(DelegadoDaColecao::kAlturaDaLinha);
    QHeaderView* h = horizontalHeader();
    h->setHighlightSections(false);
    // A header click sorts: ascending, descending, back to the collection's order.
    h->setSectionsClickable(true);
    h->setSortIndicatorShown(true);
    h->setSortIndicator(-1, Qt::AscendingOrder);
    connect(h, &QHeaderView::sectionClicked, this, [this](int coluna) { modelo_.ordenarPor(coluna); });
    h->setMinimumSectionSize(30);
    // Fixed widths for the short cells; title and artist share the rest.
    const int larguras[M::kColunas] = {48, 0, 0, 76, 130, 72, 56, 64, 110, 56, 100};
    for (int c = 0; c < M::kColunas; ++c) {
        if (larguras[c] == 0) {
            h->setSectionResizeMode(c, QHeaderView::Stretch);
        } else {
            h->setSectionResizeMode(c, QHeaderView::Fixed);
            h->resizeSection(c, larguras[c]);
        }
    }
    connect(&modelo_, &ModeloDaColecao::pintada, this, &ListaDaColecao::aoPintar);
    aoPintar();
}

void ListaDaColecao::aoPintar() {
    // The empty-table text spans the eleven columns. Touched only when that
    // changes: clearing the spans repaints the whole table.
    if (modelo_.vazia() != (columnSpan(0, 0) > 1)) {
        clearSpans();
        if (modelo_.vazia()) setSpan(0, 0, 1, M::kColunas);
    }
    horizontalHeader()->setSortIndicator(modelo_.colunaDaOrdem(),
                                         modelo_.crescente() ? Qt::AscendingOrder : Qt::DescendingOrder);
}

void ListaDaColecao::mostrarSelecionada() {
    const int linha = modelo_.linhaDoIndice(modelo_.selecionada());
    if (linha >= 0) scrollTo(modelo_.index(linha, 0));
}

DelegadoDaColecao::Botao ListaDaColecao::botaoEm(const QPoint& pos) const {
    const QModelIndex i = indexAt(pos);
    if (!i.isValid() || i.column() != M::cCarregar || modelo_.vazia()) return DelegadoDaColecao::kBotoes;
    const QRect celula = visualRect(i);
    for (int b = 0; b < DelegadoDaColecao::kBotoes; ++b) {
        const auto botao = static_cast<DelegadoDaColecao::Botao>(b);
        if (DelegadoDaColecao::botaoDaCarga(celula, botao).contains(pos)) return botao;
    }
    return DelegadoDaColecao::kBotoes;
}

QString ListaDaColecao::dicaEm(const QPoint& pos) const {
    if (botaoEm(pos) == DelegadoDaColecao::botaoTirar) return QString::fromUtf8(kDicaDoTirar);
    return {};
}

void ListaDaColecao::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    const QPoint pos = e->position().toPoint();
    const QModelIndex i = indexAt(pos);
    const std::shared_ptr<library::Faixa> f = i.isValid() ? modelo_.faixaDaLinha(i.row()) : nullptr;
    if (!f) return;
    modelo_.selecionar(modelo_.indiceDaLinha(i.row()));
    switch (botaoEm(pos)) {
        case DelegadoDaColecao::botaoTirar:
            // Out of the collection and its store; the music file is never touched.
            // The collection's change repaints.
            modelo_.selecionar(0);
            biblioteca_.remover(f);
            return;
        case DelegadoDaColecao::botao1:
        case DelegadoDaColecao::botao2:
            modelo_.pintarLista();
            carregador_.carregar(botaoEm(pos) == DelegadoDaColecao::botao1 ? 1 : 2, f);
            return;
        default:
            modelo_.pintarLista();
            return;
    }
}

void ListaDaColecao::mouseDoubleClickEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    const QPoint pos = e->position().toPoint();
    const QModelIndex i = indexAt(pos);
    // The load cell's buttons act on the press; a quick second press there is not a load of its own.
    if (!i.isValid() || i.column() == M::cCarregar) return;
    const std::shared_ptr<library::Faixa> f = modelo_.faixaDaLinha(i.row());
    if (!f) return;
    modelo_.selecionar(modelo_.indiceDaLinha(i.row()));
    carregador_.carregar(e->modifiers().testFlag(Qt::ShiftModifier) ? 2 : 1, f);
}

std::unique_ptr<QMenu> ListaDaColecao::menuEm(const QPoint& pos) {
    if (!menuDaLinha) return nullptr;
    const QModelIndex i = indexAt(pos);
    const std::shared_ptr<library::Faixa> f = i.isValid() ? modelo_.faixaDaLinha(i.row()) : nullptr;
    if (f) modelo_.selecionar(modelo_.indiceDaLinha(i.row()));
    auto menu = std::make_unique<QMenu>(this);
    menuDaLinha(*menu, f);
    if (menu->isEmpty()) return nullptr;
    return menu;
}

bool ListaDaColecao::viewportEvent(QEvent* e) {
    switch (e->type()) {
        case QEvent::MouseMove: {
            const QModelIndex i = indexAt(static_cast<QMouseEvent*>(e)->position().toPoint());
            const int linha = i.isValid() && !modelo_.vazia() ? i.row() : -1;
            if (linha != delegado_.linhaSobOPonteiro) {
                delegado_.linhaSobOPonteiro = linha;
                viewport()->update();
            }
            break;
        }
        case QEvent::Leave:
            if (delegado_.linhaSobOPonteiro != -1) {
                delegado_.linhaSobOPonteiro = -1;
                viewport()->update();
            }
            break;
        case QEvent::ToolTip: {
            const auto* ajuda = static_cast<QHelpEvent*>(e);
            const QString dica = dicaEm(ajuda->pos());
            if (dica.isEmpty()) break;
            QToolTip::showText(ajuda->globalPos(), dica, viewport());
            return true;
        }
        default:
            break;
    }
    return QTableView::viewportEvent(e);
}

}  // namespace zunda::app
