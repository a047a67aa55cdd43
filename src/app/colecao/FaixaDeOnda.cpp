#include "app/colecao/FaixaDeOnda.h"

#include <QPainter>
#include <cmath>

namespace zunda::app {

namespace {

bool mesmoQuadro(const QuadroDaOnda& a, const QuadroDaOnda& b) {
    return a.ondas == b.ondas && a.temRegistro == b.temRegistro && a.s == b.s && a.duracao == b.duracao &&
           a.bpm == b.bpm && a.primeiroMs == b.primeiroMs && a.compassoMs == b.compassoMs && a.cues == b.cues &&
           a.rotulo == b.rotulo && a.cor == b.cor;
}

}  // namespace

FaixaDeOnda::FaixaDeOnda(engine::Deck& deck, CarregadorDeFaixas& carregador, int n, QColor cor, QWidget* pai)
    : QWidget(pai), deck_(deck), carregador_(carregador), n_(n), cor_(cor) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

QuadroDaOnda FaixaDeOnda::quadro() const {
    QuadroDaOnda q;
    q.cor = cor_;
    const OndaDoDeck& o = carregador_.onda(n_);
    q.temRegistro = o.faixa != nullptr;
    if (!q.temRegistro || !o.ondas || !deck_.track()) return q;
    const double sr = deck_.track()->sr;
    q.ondas = o.ondas.get();
    q.s = deck_.livePos() / sr;
    q.duracao = deck_.track()->duration;
    q.bpm = o.bpm;
    q.primeiroMs = o.primeiroMs;
    q.compassoMs = o.compassoMs;
    for (std::size_t i = 0; i < q.cues.size(); ++i)
        if (deck_.hotCues()[i]) q.cues[i] = *deck_.hotCues()[i] / sr;
    q.rotulo = QString::fromStdString(o.faixa->titulo) + QStringLiteral("  ") + QString::number(deck_.bpm(), 'f', 2) +
               QStringLiteral(" BPM  ") + QString::fromStdString(o.camelot);
    return q;
}

void FaixaDeOnda::desenhar() {
    const double r = devicePixelRatioF() > 0 ? devicePixelRatioF() : 1;
    const QSize tamanho(static_cast<int>(std::lround(width() * r)), static_cast<int>(std::lround(height() * r)));
    if (tamanho.isEmpty()) return;
    const QuadroDaOnda q = quadro();
    // Paused, nothing moves: the last picture stands.
    if (imagem_.size() == tamanho && r == dprDoUltimo_ && mesmoQuadro(q, ultimo_)) return;
    if (imagem_.size() != tamanho) imagem_ = QImage(tamanho, QImage::Format_ARGB32_Premultiplied);
    desenho_.desenhar(imagem_, r, q);
    ultimo_ = q;
    dprDoUltimo_ = r;
    update();
}

void FaixaDeOnda::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (imagem_.isNull()) {
        p.fillRect(rect(), QColor::fromRgb(DesenhoDaOnda::kFundo));
        return;
    }
    p.drawImage(QRectF(rect()), imagem_);
}

}  // namespace zunda::app
