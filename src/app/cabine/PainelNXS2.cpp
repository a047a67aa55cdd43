#include "app/cabine/PainelNXS2.h"

#include <QMouseEvent>
#include <QPainter>
#include <QTouchEvent>
#include <cmath>

#include "app/cabine/DesenhoDaTelaNXS2.h"
#include "app/cabine/DesenhoDoJogNXS2.h"
#include "app/cabine/DesenhoNXS2.h"
#include "devices/TabelasNXS2.h"

namespace zunda::app {

namespace {
namespace nx = devices::nxs2;
using devices::Elemento;
}  // namespace

PainelNXS2::PainelNXS2(devices::NXS2& modelo, QWidget* pai) : QWidget(pai), m_(modelo) {
    setObjectName(QStringLiteral("nxs2"));
    setAttribute(Qt::WA_AcceptTouchEvents);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    QSizePolicy politica(QSizePolicy::Preferred, QSizePolicy::Preferred);
    politica.setHeightForWidth(true);
    setSizePolicy(politica);
}

int PainelNXS2::heightForWidth(int largura) const {
    return static_cast<int>(std::lround(largura * nx::ALTURA / nx::LARGURA));
}

QSize PainelNXS2::sizeHint() const {
    return {388, heightForWidth(388)};
}

QSize PainelNXS2::minimumSizeHint() const {
    return {240, heightForWidth(240)};
}

QRectF PainelNXS2::lugar() const {
    return lugarDoPainel(QRectF(rect()), nx::LARGURA, nx::ALTURA);
}

QPointF PainelNXS2::pixelDe(devices::Ponto p) const {
    return transformacao(lugar(), nx::LARGURA).map(qp(p));
}

void PainelNXS2::desenhar() {
    m_.desenhar();
    update();
}

void PainelNXS2::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QRectF onde = lugar();
    const QTransform t = transformacao(onde, nx::LARGURA);
    const QPixmap& fixa = fixa_.obter(size(), devicePixelRatioF(), [&](QPainter& q) {
        q.setTransform(t);
        desenharPartesFixasNXS2(q, m_);
    });
    p.drawPixmap(0, 0, fixa);
    p.setTransform(t);
    desenharPartesVivas(p);
}

void PainelNXS2::desenharPartesVivas(QPainter& p) const {
    desenharTelaNXS2(p, m_.tela(), Tinta(m_.aparenciaDe("tela", Elemento::telaPlayer)));
    desenharJogNXS2(p, m_.jog(), cor(m_.cor()), Tinta(m_.aparenciaDe("jog", Elemento::jogPlayer)));
    for (const nx::Controle& l : nx::CONTROLES()) {
        const devices::Aparencia a = m_.aparenciaDe(l.id);
        const Tinta tinta(a);
        // Held down or pulsing: the body again, brighter, over the resting one.
        if (a.vivo && (a.brilho != 1 || a.brilhoGlow > 0)) {
            if (a.brilhoGlow > 0) desenharPulsoNXS2(p, l, a.brilhoGlow);
            desenharControleNXS2(p, l, tinta, a.rotuloVisivel);
        }
        if (l.tipo == nx::Tipo::knob) desenharPonteiroNXS2(p, l, tinta, m_.valorKnob(l.id));
        desenharLampadaNXS2(p, l, m_.nivelDaLampada(l), tinta);
    }
    desenharCapaNXS2(p, m_.capaY(), Tinta(m_.aparenciaDe("tempo")));
}

devices::Ponteiro PainelNXS2::ponteiro(QPointF pos, Qt::KeyboardModifiers mods, int id, bool duplo) const {
    devices::Ponteiro p = devices::paraOPainel(pos.x(), pos.y(), retanguloNaTela(lugar()), nx::LARGURA, nx::ALTURA);
    p.shift = mods.testFlag(Qt::ShiftModifier);
    p.id = id;
    p.duplo = duplo;
    return p;
}

void PainelNXS2::apertar(const devices::Ponteiro& p) {
    ativos_.insert(p.id);
    m_.pointerDown(p);
    update();
}

void PainelNXS2::soltar(const devices::Ponteiro& p) {
    ativos_.erase(p.id);
    m_.pointerUp(p);
    update();
}

void PainelNXS2::cancelar(bool soToques) {
    for (auto it = ativos_.begin(); it != ativos_.end();) {
        if (soToques && *it == 0) {
            ++it;
            continue;
        }
        m_.pointerCancel(*it);
        it = ativos_.erase(it);
    }
    update();
}

void PainelNXS2::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    apertar(ponteiro(e->position(), e->modifiers(), 0));
}

void PainelNXS2::mouseDoubleClickEvent(QMouseEvent* e) {
    // The second press of a double click.
    if (e->button() != Qt::LeftButton) return;
    apertar(ponteiro(e->position(), e->modifiers(), 0, true));
}

void PainelNXS2::mouseMoveEvent(QMouseEvent* e) {
    if (!ativos_.count(0)) return;
    m_.pointerMove(ponteiro(e->position(), e->modifiers(), 0));
    update();
}

void PainelNXS2::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton || !ativos_.count(0)) return;
    soltar(ponteiro(e->position(), e->modifiers(), 0));
}

bool PainelNXS2::event(QEvent* e) {
    switch (e->type()) {
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd: {
            auto* toque = static_cast<QTouchEvent*>(e);
            for (const QEventPoint& ponto : toque->points()) {
                // Touch points after the mouse: each finger holds its own control.
                const devices::Ponteiro p = ponteiro(ponto.position(), toque->modifiers(), 1 + ponto.id());
                switch (ponto.state()) {
                    case QEventPoint::Pressed:
                        apertar(p);
                        break;
                    case QEventPoint::Updated:
                        m_.pointerMove(p);
                        update();
                        break;
                    case QEventPoint::Released:
                        soltar(p);
                        break;
                    default:
                        break;
                }
            }
            e->accept();
            return true;
        }
        case QEvent::TouchCancel:
            cancelar(true);
            e->accept();
            return true;
        default:
            return QWidget::event(e);
    }
}

void PainelNXS2::hideEvent(QHideEvent* e) {
    // Hidden while held: nothing will release it.
    cancelar(false);
    QWidget::hideEvent(e);
}

}  // namespace zunda::app
