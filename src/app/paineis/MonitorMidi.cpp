#include "app/paineis/MonitorMidi.h"

#include <QFontDatabase>
#include <QPainter>

#include "app/Estilo.h"
#include "controller/TextosDoPainel.h"

namespace zunda::app {

namespace {

constexpr int kMargem = 6;
constexpr const char* kSemAcao = "sem ação";

QFont fonteDeCodigo(const QFont& base) {
    QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    f.setPixelSize(base.pixelSize() > 0 ? base.pixelSize() - 1 : 12);
    return f;
}

}  // namespace

MonitorMidi::MonitorMidi(QWidget* pai) : QWidget(pai) {
    setObjectName("monitor");
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumHeight(sizeHint().height());
}

QSize MonitorMidi::sizeHint() const {
    return {360, kLinhas * alturaDaLinha() + 2 * kMargem};
}

int MonitorMidi::alturaDaLinha() const {
    return QFontMetrics(fonteDeCodigo(font())).height() + 3;
}

void MonitorMidi::mostrar(const std::deque<controller::Mensagem>& log) {
    linhas_.clear();
    for (const controller::Mensagem& m : log) {
        if (static_cast<int>(linhas_.size()) == kLinhas) break;
        linhas_.push_back({QString::fromStdString(controller::bytesEmHex(m.bytes)),
                           m.acao ? QString::fromStdString(*m.acao) : QString()});
    }
    update();
}

QString MonitorMidi::texto(const Linha& l) {
    return l.bytes +
           (l.acao.isEmpty() ? QStringLiteral(" ") + QString::fromUtf8(kSemAcao) : QStringLiteral(" → ") + l.acao);
}

void MonitorMidi::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor(cor::kFundo));
    p.setPen(QColor(cor::kLinha));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    const QFont codigo = fonteDeCodigo(font());
    const int h = alturaDaLinha();
    for (std::size_t i = 0; i < linhas_.size(); ++i) {
        const QRect r(kMargem, kMargem + static_cast<int>(i) * h, width() - 2 * kMargem, h);
        p.setFont(codigo);
        p.setPen(QColor(cor::kTexto));
        p.drawText(r, Qt::AlignVCenter | Qt::AlignLeft, linhas_[i].bytes);
        const int x = QFontMetrics(codigo).horizontalAdvance(linhas_[i].bytes) + 10;
        p.setFont(font());
        const bool casou = !linhas_[i].acao.isEmpty();
        p.setPen(QColor(casou ? cor::kLaranja : cor::kApagado));
        const QString resto = casou ? QStringLiteral("→ ") + linhas_[i].acao : QString::fromUtf8(kSemAcao);
        p.drawText(r.adjusted(x, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft,
                   QFontMetrics(font()).elidedText(resto, Qt::ElideRight, r.width() - x));
    }
}

}  // namespace zunda::app
