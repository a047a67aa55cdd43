#include "app/colecao/SobreposicaoDeSoltar.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPainter>
#include <QUrl>

#include "app/Estilo.h"

namespace zunda::app {

SobreposicaoDeSoltar::SobreposicaoDeSoltar(QWidget* janela, Soltar soltar)
    : QWidget(janela), janela_(janela), soltar_(std::move(soltar)) {
    setObjectName(QStringLiteral("soltando"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
    janela_->setAcceptDrops(true);
    janela_->installEventFilter(this);
}

std::vector<std::filesystem::path> SobreposicaoDeSoltar::arquivosDe(const QMimeData* dados) {
    std::vector<std::filesystem::path> r;
    if (!dados || !dados->hasUrls()) return r;
    for (const QUrl& u : dados->urls())
        if (u.isLocalFile()) r.emplace_back(u.toLocalFile().toStdString());
    return r;
}

void SobreposicaoDeSoltar::mostrar() {
    setGeometry(janela_->rect());
    raise();
    show();
}

bool SobreposicaoDeSoltar::eventFilter(QObject* alvo, QEvent* e) {
    if (alvo != janela_) return false;
    switch (e->type()) {
        case QEvent::DragEnter: {
            auto* d = static_cast<QDragEnterEvent*>(e);
            if (arquivosDe(d->mimeData()).empty()) return false;
            d->acceptProposedAction();
            mostrar();
            return true;
        }
        case QEvent::DragMove:
            if (!isVisible()) return false;
            static_cast<QDragMoveEvent*>(e)->acceptProposedAction();
            return true;
        case QEvent::DragLeave:
            hide();
            return false;
        case QEvent::Drop: {
            auto* d = static_cast<QDropEvent*>(e);
            hide();
            auto arquivos = arquivosDe(d->mimeData());
            if (arquivos.empty()) return false;
            d->acceptProposedAction();
            if (soltar_) soltar_(std::move(arquivos));
            return true;
        }
        case QEvent::Resize:
            if (isVisible()) setGeometry(janela_->rect());
            return false;
        default:
            return false;
    }
}

void SobreposicaoDeSoltar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QColor laranja(QString::fromLatin1(cor::kLaranja));
    QColor tinta = laranja;
    tinta.setAlphaF(0.08);
    p.fillRect(rect(), tinta);
    QPen borda(laranja, 3, Qt::DashLine);
    p.setPen(borda);
    p.drawRect(QRectF(rect()).adjusted(6, 6, -6, -6));
    QFont f = font();
    f.setPixelSize(28);
    f.setBold(true);
    p.setFont(f);
    p.setPen(laranja);
    p.drawText(rect(), Qt::AlignCenter, QString::fromUtf8(kTexto));
}

}  // namespace zunda::app
