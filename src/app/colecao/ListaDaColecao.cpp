#include "app/colecao/ListaDaColecao.h"

#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QTimer>
#include <QToolTip>
#include <algorithm>

#include "app/colecao/Colecao.h"

namespace zunda::app {

namespace {
using M = ModeloDaColecao;

constexpr int kMsDaPiscada = 160;

// Where the user's files stay, in the words of the system they run on.
QString ondeFicaOArquivo() {
#if defined(Q_OS_MACOS)
    return QStringLiteral("no Mac");
#elif defined(Q_OS_WIN)
    return QStringLiteral("no PC");
#else
    return QStringLiteral("no computador");
#endif
}

}  // namespace

QString ListaDaColecao::dicaDoTirar() {
    return QStringLiteral("Tirar da coleção (o arquivo %1 fica; Ctrl+Z desfaz)").arg(ondeFicaOArquivo());
}

QString ListaDaColecao::perguntaDoTirar(const QString& titulo) {
    return QStringLiteral(
               "Tirar “%1” da coleção? O arquivo %2 fica onde está, mas as análises e os cues "
               "deixam a coleção. Ctrl+Z desfaz enquanto o Zunda DJ estiver aberto. "
               "Nesta sessão não pergunto de novo.")
        .arg(titulo, ondeFicaOArquivo());
}

ListaDaColecao::ListaDaColecao(Colecao& colecao, Confirmar confirmar, QWidget* pai)
    : QTableView(pai),
      colecao_(colecao),
      modelo_(colecao.modelo),
      carregador_(colecao.carregador),
      confirmar_(std::move(confirmar)) {
    if (!confirmar_) {
        confirmar_ = [this](const QString& pergunta) {
            return QMessageBox::question(this, QStringLiteral("Tirar da coleção"), pergunta,
                                         QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
        };
    }
    setObjectName(QStringLiteral("lista"));
    setModel(&modelo_);
    setItemDelegate(&delegado_);
    setMouseTracking(true);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The table takes the focus on a click; Tab reaches it too.
    setFocusPolicy(Qt::StrongFocus);
    setShowGrid(false);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    // A narrow window scrolls the table sideways rather than cut the load buttons off.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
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
    const int larguras[M::kColunas] = {48, 0, 0, 76, 130, 72, 56, 64, 110, 56, DelegadoDaColecao::kLarguraDaCarga};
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

    pisca_ = new QTimer(this);
    pisca_->setInterval(kMsDaPiscada);
    connect(pisca_, &QTimer::timeout, this, [this] {
        delegado_.piscaAcesa = !delegado_.piscaAcesa;
        if (!delegado_.piscaAcesa && ++piscadas_ >= kPiscadas) {
            pisca_->stop();
            delegado_.linhaRecusada = -1;
        }
        viewport()->update();
    });
    recusou_ = carregador_.on("recusou", [this] { piscar(); });
}

ListaDaColecao::~ListaDaColecao() {
    carregador_.off(recusou_);
}

void ListaDaColecao::piscar() {
    const auto& faixas = colecao_.biblioteca.faixas();
    const auto it = std::find(faixas.begin(), faixas.end(), carregador_.recusada());
    if (it == faixas.end()) return;
    const int linha = modelo_.linhaDoIndice(static_cast<int>(it - faixas.begin()));
    if (linha < 0) return;
    delegado_.linhaRecusada = linha;
    delegado_.piscaAcesa = true;
    piscadas_ = 0;
    pisca_->start();
    scrollTo(modelo_.index(linha, 0));
    viewport()->update();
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
        if (DelegadoDaColecao::alvoDaCarga(celula, botao).contains(pos)) return botao;
    }
    return DelegadoDaColecao::kBotoes;
}

QString ListaDaColecao::dicaEm(const QPoint& pos) const {
    switch (botaoEm(pos)) {
        case DelegadoDaColecao::botaoTirar:
            return dicaDoTirar();
        case DelegadoDaColecao::botao1:
        case DelegadoDaColecao::botao2:
            return QStringLiteral("Carregar no CDJ %1 (Shift: mesmo tocando)")
                .arg(botaoEm(pos) == DelegadoDaColecao::botao1 ? 1 : 2);
        default:
            return {};
    }
}

void ListaDaColecao::tirar(const std::shared_ptr<library::Faixa>& f) {
    if (!perguntou_) {
        if (!confirmar_(perguntaDoTirar(QString::fromStdString(f->titulo)))) return;
        perguntou_ = true;
    }
    // Out of the collection; the music file is never touched. The collection's change repaints.
    modelo_.selecionar(0);
    colecao_.tirar({f});
}

void ListaDaColecao::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    setFocus(Qt::MouseFocusReason);
    const QPoint pos = e->position().toPoint();
    const QModelIndex i = indexAt(pos);
    const std::shared_ptr<library::Faixa> f = i.isValid() ? modelo_.faixaDaLinha(i.row()) : nullptr;
    if (!f) return;
    modelo_.selecionar(modelo_.indiceDaLinha(i.row()));
    const bool forcar = e->modifiers().testFlag(Qt::ShiftModifier);
    switch (botaoEm(pos)) {
        case DelegadoDaColecao::botaoTirar:
            modelo_.pintarLista();
            tirar(f);
            return;
        case DelegadoDaColecao::botao1:
        case DelegadoDaColecao::botao2:
            modelo_.pintarLista();
            carregador_.carregar(botaoEm(pos) == DelegadoDaColecao::botao1 ? 1 : 2, f, {}, forcar);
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
    // Onto a deck that is not on air; with both playing, deck 1 refuses it (Shift forces).
    const Cabine& c = colecao_.carregador.cabine();
    const int deck = c.A.playing() && !c.B.playing() ? 2 : 1;
    carregador_.carregar(deck, f, {}, e->modifiers().testFlag(Qt::ShiftModifier));
}

void ListaDaColecao::moverSelecao(int passo) {
    if (modelo_.vazia()) return;
    int linha = modelo_.linhaDoIndice(modelo_.selecionada());
    linha = linha < 0 ? 0 : std::clamp(linha + passo, 0, modelo_.rowCount() - 1);
    modelo_.selecionar(modelo_.indiceDaLinha(linha));
    modelo_.pintarLista();
    mostrarSelecionada();
}

void ListaDaColecao::carregarSelecionada(int deck, bool forcar) {
    const int linha = modelo_.linhaDoIndice(modelo_.selecionada());
    if (const auto f = linha >= 0 ? modelo_.faixaDaLinha(linha) : nullptr) carregador_.carregar(deck, f, {}, forcar);
}

void ListaDaColecao::tirarSelecionada() {
    const int linha = modelo_.linhaDoIndice(modelo_.selecionada());
    if (const auto f = linha >= 0 ? modelo_.faixaDaLinha(linha) : nullptr) tirar(f);
}

void ListaDaColecao::keyPressEvent(QKeyEvent* e) {
    const bool shift = e->modifiers().testFlag(Qt::ShiftModifier);
    const int pagina = std::max(1, viewport()->height() / DelegadoDaColecao::kAlturaDaLinha - 1);
    switch (e->key()) {
        case Qt::Key_Up:
            moverSelecao(-1);
            break;
        case Qt::Key_Down:
            moverSelecao(1);
            break;
        case Qt::Key_PageUp:
            moverSelecao(-pagina);
            break;
        case Qt::Key_PageDown:
            moverSelecao(pagina);
            break;
        case Qt::Key_Home:
            moverSelecao(-modelo_.rowCount());
            break;
        case Qt::Key_End:
            moverSelecao(modelo_.rowCount());
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            carregarSelecionada(shift ? 2 : 1);
            break;
        case Qt::Key_Delete:
            tirarSelecionada();
            break;
        default:
            QTableView::keyPressEvent(e);
            return;
    }
    e->accept();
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
