#pragma once
// The player widget: the CDJ-2000NXS2 top panel drawn from its model, scaled
// uniformly to the widget's width (as tall as that makes it), crisp at any
// device pixel ratio. What never changes is painted once per size into a
// cached layer; each frame draws the lamps, knob pointers, slider cap, held or
// pulsing controls, the screen and the jog over it.
//
// Pointer input (PainelComPonteiros): mouse and touch points become pointers
// in grid units (`paraOPainel`); a control keeps its drag until release or
// cancel. The model decides what acts at pointer-down and what on click.
//
// Thread rules: UI thread only.

#include <QImage>
#include <vector>

#include "app/cabine/PainelComPonteiros.h"

#include "app/cabine/Desenho.h"
#include "devices/NXS2.h"

namespace zunda::app {

class PainelNXS2 final : public PainelComPonteiros {
    Q_OBJECT
public:
    explicit PainelNXS2(devices::NXS2& modelo, QWidget* pai = nullptr);
    // What shows around the case (the widget paints every pixel of its
    // rectangle, so nothing under it is repainted for it): the colour of the
    // area that holds it; black until told.
    void definirFundo(const QColor& c);

    // Once per display frame: the model's frame (lamps, screen, jog), then a
    // repaint when anything it shows changed; a paused player paints nothing.
    void desenhar();

    devices::NXS2& modelo() { return m_; }
    // Where the panel lies in the widget, in logical pixels.
    QRectF lugar() const;
    // A point in grid units as a widget pixel position.
    QPointF pixelDe(devices::Ponto p) const;
    // Drops the cached pictures: the next paint draws everything again.
    void invalidarCamada() {
        fixa_.invalidar();
        sprites_.limpar();
    }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int largura) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* e) override;
    bool aoApertar(QPointF px, int id, bool shift, bool duplo) override;
    std::string dicaDoPonto(QPointF px) const override;
    void aoMover(QPointF px, int id, bool shift) override;
    void aoSoltar(QPointF px, int id, bool shift) override;
    void aoCancelar(int id) override;

private:
    devices::Ponteiro ponteiro(QPointF pos, int id, bool shift, bool duplo = false) const;
    void desenharPartesVivas(QPainter& p);
    // Everything the live parts are drawn from, as numbers: equal, equal picture.
    std::vector<double> assinatura() const;

    devices::NXS2& m_;
    QColor fundo_{Qt::black};
    CamadaFixa fixa_;
    Sprites sprites_;
    QImage onda_;  // the waveform's pixels, reused every frame
    std::vector<double> ultimaAssinatura_;
};

}  // namespace zunda::app
