#include "app/colecao/FaixaDeOnda.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace zunda::app {

namespace {

bool mesmoQuadro(const QuadroDaOnda& a, const QuadroDaOnda& b) {
    return a.ondas == b.ondas && a.temRegistro == b.temRegistro && a.s == b.s && a.duracao == b.duracao &&
           a.bpm == b.bpm && a.primeiroMs == b.primeiroMs && a.compassoMs == b.compassoMs && a.cues == b.cues &&
           a.rotulo == b.rotulo && a.cor == b.cor && a.janelaS == b.janelaS;
}

}  // namespace

FaixaDeOnda::FaixaDeOnda(engine::Deck& deck, CarregadorDeFaixas& carregador, OndasDosArquivos& arquivos, int n,
                         QColor cor, QWidget* pai)
    : QWidget(pai), deck_(deck), carregador_(carregador), arquivos_(arquivos), n_(n), cor_(cor) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setFocusPolicy(Qt::ClickFocus);  // + and − after a click on the strip
    setCursor(Qt::PointingHandCursor);
}

QuadroDaOnda FaixaDeOnda::quadro() const {
    QuadroDaOnda q;
    q.cor = cor_;
    q.janelaS = janela();
    q.temRegistro = deck_.track() != nullptr;
    const OndaDoDeck& o = carregador_.naMesa(n_) ? carregador_.onda(n_) : arquivos_.onda(n_);
    if (!deck_.track() || !o.ondas) return q;
    const double sr = deck_.track()->sr;
    q.ondas = o.ondas.get();
    q.s = deck_.livePos() / sr;
    q.duracao = deck_.track()->duration;
    q.bpm = o.bpm;
    q.primeiroMs = o.primeiroMs;
    q.compassoMs = o.compassoMs;
    for (std::size_t i = 0; i < q.cues.size(); ++i)
        if (deck_.hotCues()[i]) q.cues[i] = *deck_.hotCues()[i] / sr;
    q.rotulo = QString::fromStdString(o.titulo);
    if (deck_.bpm() > 0 && o.bpm > 0)
        q.rotulo += QStringLiteral("  ") + QString::number(deck_.bpm(), 'f', 2) + QStringLiteral(" BPM");
    if (!o.camelot.empty()) q.rotulo += QStringLiteral("  ") + QString::fromStdString(o.camelot);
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

void FaixaDeOnda::aproximar() {
    if (zoom_ > 0) --zoom_;
}

void FaixaDeOnda::afastar() {
    if (zoom_ + 1 < kJanelas.size()) ++zoom_;
}

QRectF FaixaDeOnda::detalhe() const {
    return {0, 0, static_cast<double>(width()), height() * DesenhoDaOnda::kParteDeCima};
}

QRectF FaixaDeOnda::visaoGeral() const {
    const double y0 = detalhe().bottom();
    return {0, y0, static_cast<double>(width()), height() - y0};
}

void FaixaDeOnda::wheelEvent(QWheelEvent* e) {
    const int passos = e->angleDelta().y();
    if (passos > 0) aproximar();
    if (passos < 0) afastar();
    e->accept();
}

void FaixaDeOnda::keyPressEvent(QKeyEvent* e) {
    switch (e->key()) {
        case Qt::Key_Plus:
        case Qt::Key_Equal:
            aproximar();
            return;
        case Qt::Key_Minus:
            afastar();
            return;
        default:
            QWidget::keyPressEvent(e);
    }
}

void FaixaDeOnda::buscar(double x) {
    if (!deck_.track() || width() <= 0) return;
    const double fracao = std::clamp(x / width(), 0.0, 1.0);
    deck_.jump(deck_.q(fracao * static_cast<double>(deck_.track()->frames)));
}

void FaixaDeOnda::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton || !deck_.track()) return;
    const QPointF p = e->position();
    if (visaoGeral().contains(p)) {
        arraste_ = Arraste::visao;
        buscar(p.x());
    } else if (!deck_.playing()) {
        // A hand on the paused platter: the track follows the pointer.
        arraste_ = Arraste::prato;
        xDoArraste_ = p.x();
        posDoArraste_ = deck_.livePos();
    }
}

void FaixaDeOnda::mouseMoveEvent(QMouseEvent* e) {
    if (arraste_ == Arraste::visao) {
        buscar(e->position().x());
    } else if (arraste_ == Arraste::prato && deck_.track() && !deck_.playing() && width() > 0) {
        const double segundos = (e->position().x() - xDoArraste_) / width() * janela();
        deck_.jump(posDoArraste_ - segundos * deck_.track()->sr, false);
    }
}

void FaixaDeOnda::mouseReleaseEvent(QMouseEvent*) {
    arraste_ = Arraste::nada;
}

}  // namespace zunda::app
