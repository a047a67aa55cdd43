#include "app/cabine/PainelComPonteiros.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QToolTip>
#include <QTouchEvent>

namespace zunda::app {

PainelComPonteiros::PainelComPonteiros(QWidget* pai) : QWidget(pai) {
    setAttribute(Qt::WA_AcceptTouchEvents);
}

void PainelComPonteiros::apertar(QPointF px, int id, bool shift, bool duplo) {
    if (aoApertar(px, id, shift, duplo)) presos_.insert(id);
}

void PainelComPonteiros::soltar(QPointF px, int id, bool shift) {
    if (presos_.erase(id) > 0) aoSoltar(px, id, shift);
}

void PainelComPonteiros::cancelar(bool soToques) {
    for (auto it = presos_.begin(); it != presos_.end();) {
        if (soToques && *it == kIdDoMouse) {
            ++it;
            continue;
        }
        const int id = *it;
        it = presos_.erase(it);
        aoCancelar(id);
    }
}

void PainelComPonteiros::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    apertar(e->position(), kIdDoMouse, e->modifiers() & Qt::ShiftModifier, false);
}

void PainelComPonteiros::mouseDoubleClickEvent(QMouseEvent* e) {
    // The second press of a double click.
    if (e->button() != Qt::LeftButton) return;
    apertar(e->position(), kIdDoMouse, e->modifiers() & Qt::ShiftModifier, true);
}

void PainelComPonteiros::mouseMoveEvent(QMouseEvent* e) {
    if (segurando(kIdDoMouse)) {
        aoMover(e->position(), kIdDoMouse, e->modifiers() & Qt::ShiftModifier);
    } else if (!(e->buttons() & Qt::LeftButton)) {
        aoPassar(e->position());
    }
}

void PainelComPonteiros::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    soltar(e->position(), kIdDoMouse, e->modifiers() & Qt::ShiftModifier);
}

void PainelComPonteiros::leaveEvent(QEvent* e) {
    aoPassar({-1, -1});
    QWidget::leaveEvent(e);
}

void PainelComPonteiros::hideEvent(QHideEvent* e) {
    cancelar(false);
    QWidget::hideEvent(e);
}

bool PainelComPonteiros::event(QEvent* e) {
    switch (e->type()) {
        case QEvent::ToolTip: {
            const auto* ajuda = static_cast<QHelpEvent*>(e);
            const std::string dica = dicaDoPonto(ajuda->pos());
            if (dica.empty()) {
                QToolTip::hideText();
            } else {
                QToolTip::showText(ajuda->globalPos(), QString::fromStdString(dica), this);
            }
            return true;
        }
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd: {
            auto* toque = static_cast<QTouchEvent*>(e);
            const bool shift = toque->modifiers() & Qt::ShiftModifier;
            for (const QEventPoint& ponto : toque->points()) {
                // Touch points after the mouse: each finger holds its own control.
                const int id = kIdDoMouse + 1 + ponto.id();
                switch (ponto.state()) {
                    case QEventPoint::Pressed:
                        apertar(ponto.position(), id, shift, false);
                        break;
                    case QEventPoint::Updated:
                        if (segurando(id)) aoMover(ponto.position(), id, shift);
                        break;
                    case QEventPoint::Released:
                        soltar(ponto.position(), id, shift);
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

}  // namespace zunda::app
