#include "app/colecao/EdicaoNaLista.h"

#include <QApplication>
#include <QDrag>
#include <QDropEvent>
#include <QInputDialog>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QTableView>
#include <algorithm>

#include "app/colecao/ModeloDasListas.h"

namespace zunda::app {

namespace {

// A playlist deleted while its menu was open refuses the change; nothing else happens.
template <typename F>
void seAindaHouver(F&& mudar) {
    try {
        mudar();
    } catch (const library::ErroDeLista&) {
    }
}

QIcon amostra(std::uint32_t rgb) {
    QPixmap p(12, 12);
    p.fill(QColor(static_cast<QRgb>(rgb)));
    return QIcon(p);
}

}  // namespace

EdicaoNaLista::EdicaoNaLista(QTableView& tabela, ModeloDaColecao& modelo, library::Biblioteca& biblioteca,
                             Ligacoes ligacoes)
    : QObject(&tabela), tabela_(tabela), modelo_(modelo), biblioteca_(biblioteca), ligacoes_(std::move(ligacoes)) {
    if (!ligacoes_.pedirComentario) {
        ligacoes_.pedirComentario = [t = &tabela_](const QString& atual) -> std::optional<QString> {
            bool ok = false;
            const QString texto =
                QInputDialog::getText(t, QStringLiteral("Comentário"), QStringLiteral("Comentário da música:"),
                                      QLineEdit::Normal, atual, &ok);
            if (!ok) return std::nullopt;
            return texto;
        };
    }
    tabela_.setAcceptDrops(true);
    tabela_.viewport()->setAcceptDrops(true);
    tabela_.viewport()->installEventFilter(this);
}

void EdicaoNaLista::definirCor(const std::shared_ptr<library::Faixa>& f, int cor) {
    f->cor = std::clamp(cor, 0, static_cast<int>(std::size(library::kCoresDaFaixa)));
    biblioteca_.guardar(*f);
    modelo_.pintarLista();
}

void EdicaoNaLista::definirNota(const std::shared_ptr<library::Faixa>& f, int nota) {
    f->nota = std::clamp(nota, 0, library::kMaiorNota);
    biblioteca_.guardar(*f);
    modelo_.pintarLista();
}

void EdicaoNaLista::definirComentario(const std::shared_ptr<library::Faixa>& f, const QString& texto) {
    f->comentario = texto.trimmed().toStdString();
    biblioteca_.guardar(*f);
    modelo_.pintarLista();
}

void EdicaoNaLista::soltarNaLista(const std::vector<std::shared_ptr<library::Faixa>>& faixas, int linha) {
    const std::int64_t lista = modelo_.lista();
    if (lista == 0 || faixas.empty()) return;
    const library::ListaDeReproducao* l = biblioteca_.listas().porId(lista);
    if (!l) return;
    const int lugar = modelo_.lugarDaLinha(linha);
    const int destino = lugar >= 0 ? lugar : static_cast<int>(l->faixas.size());
    // Tracks from elsewhere go in at that place; the playlist's own move there.
    std::vector<std::shared_ptr<library::Faixa>> novas, delas;
    for (const auto& f : faixas) {
        const bool nela = std::find(l->faixas.begin(), l->faixas.end(), f->chave) != l->faixas.end();
        (nela ? delas : novas).push_back(f);
    }
    seAindaHouver([&] {
        if (!delas.empty()) biblioteca_.reordenarLista(lista, delas, destino);
        if (!novas.empty()) biblioteca_.adicionarALista(lista, novas, destino);
    });
}

void EdicaoNaLista::arrastar(const std::shared_ptr<library::Faixa>& f) {
    auto* drag = new QDrag(&tabela_);
    drag->setMimeData(ModeloDasListas::mimeDasFaixas({f}));
    drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::CopyAction);
}

bool EdicaoNaLista::eventFilter(QObject*, QEvent* e) {
    switch (e->type()) {
        case QEvent::MouseButtonPress: {
            const auto* m = static_cast<QMouseEvent*>(e);
            apertou_ = m->position().toPoint();
            const QModelIndex i = tabela_.indexAt(apertou_);
            // The load cell's buttons are buttons, not handles.
            apertada_ = m->button() == Qt::LeftButton && i.isValid() && i.column() != ModeloDaColecao::cCarregar
                            ? modelo_.faixaDaLinha(i.row())
                            : nullptr;
            return false;
        }
        case QEvent::MouseMove: {
            const auto* m = static_cast<QMouseEvent*>(e);
            if (!apertada_ || !(m->buttons() & Qt::LeftButton)) return false;
            if ((m->position().toPoint() - apertou_).manhattanLength() < QApplication::startDragDistance())
                return false;
            const auto f = std::move(apertada_);
            arrastar(f);
            return true;
        }
        case QEvent::MouseButtonRelease:
            apertada_.reset();
            return false;
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto* d = static_cast<QDropEvent*>(e);
            if (modelo_.lista() == 0 || !d->mimeData()->hasFormat(QString::fromLatin1(ModeloDasListas::kMimeDeFaixas)))
                return false;
            d->setDropAction(Qt::MoveAction);
            d->accept();
            return true;
        }
        case QEvent::Drop: {
            auto* d = static_cast<QDropEvent*>(e);
            if (modelo_.lista() == 0) return false;
            const QModelIndex i = tabela_.indexAt(d->position().toPoint());
            soltarNaLista(ModeloDasListas::faixasDoMime(d->mimeData(), biblioteca_),
                          i.isValid() && !modelo_.vazia() ? i.row() : modelo_.rowCount());
            d->acceptProposedAction();
            return true;
        }
        default:
            return false;
    }
}

void EdicaoNaLista::acrescentarAoMenu(QMenu& menu, const std::shared_ptr<library::Faixa>& f) {
    QMenu* cores = menu.addMenu(QStringLiteral("Cor"));
    cores->addAction(QStringLiteral("Nenhuma"), this, [this, f] { definirCor(f, 0); });
    for (int c = 1; c <= static_cast<int>(std::size(library::kCoresDaFaixa)); ++c) {
        const library::CorDaFaixa& cor = library::kCoresDaFaixa[c - 1];
        QAction* a =
            cores->addAction(amostra(cor.rgb), QString::fromUtf8(cor.nome), this, [this, f, c] { definirCor(f, c); });
        a->setCheckable(true);
        a->setChecked(f->cor == c);
    }
    QMenu* notas = menu.addMenu(QStringLiteral("Nota"));
    for (int n = 0; n <= library::kMaiorNota; ++n) {
        QAction* a = notas->addAction(n == 0 ? QStringLiteral("Sem nota") : QString(n, QChar(0x2605)), this,
                                      [this, f, n] { definirNota(f, n); });
        a->setCheckable(true);
        a->setChecked(f->nota == n);
    }
    menu.addAction(QStringLiteral("Comentário…"), this, [this, f] {
        if (const auto texto = ligacoes_.pedirComentario(QString::fromStdString(f->comentario)))
            definirComentario(f, *texto);
    });
    QMenu* para = menu.addMenu(QStringLiteral("Adicionar à playlist"));
    for (const library::ListaDeReproducao* l : biblioteca_.listas().emOrdem()) {
        if (l->pasta) continue;
        const std::int64_t id = l->id;
        para->addAction(QString::fromStdString(biblioteca_.listas().caminho(id)), this,
                        [this, f, id] { seAindaHouver([&] { biblioteca_.adicionarALista(id, {f}); }); });
    }
    para->setEnabled(!para->isEmpty());
    if (modelo_.lista() != 0) {
        const std::int64_t id = modelo_.lista();
        menu.addAction(QStringLiteral("Tirar desta playlist"), this,
                       [this, f, id] { seAindaHouver([&] { biblioteca_.tirarDaLista(id, {f}); }); });
    }
}

}  // namespace zunda::app
