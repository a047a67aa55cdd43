#pragma once
// The layers that keep a frame of the mixer's top panel cheap. Over the cached
// background, a frame paints:
//   - the moving parts of the steady controls (caps, bars, levers), from a
//     layer rebuilt only when one of them moves;
//   - each lens and each meter as a blend of two layers painted once per size
//     and phase, everything dark and everything lit: a lens at light t is the
//     dark one with the lit one over it at opacity t; a meter is lit up to its
//     count and dark above;
//   - the BEAT FX screen's text, from a layer rebuilt when a field changes;
//   - directly, only what no layer holds: the MIC lamp, the unpowered panel,
//     and the controls that pulse, are held or flash.
//
// Thread rules: UI thread only.

#include <QPixmap>
#include <QRectF>
#include <vector>

#include "devices/BeatFxDJM900.h"

class QPainter;

namespace zunda::devices {
class DJM900;
class QuadroDJM900;
}  // namespace zunda::devices

namespace zunda::app {

class CamadasDJM900 {
public:
    // `p` is in widget pixels; `topo` is the top panel's rectangle there;
    // `tamanho` and `dpr` are the widget's.
    void pintar(QPainter& p, const QRectF& topo, QSize tamanho, qreal dpr, const devices::DJM900& mixer,
                const devices::QuadroDJM900& quadro);

private:
    struct Chave {
        QRectF topo;
        QSize tamanho;
        qreal dpr = 0;
        int fase = -1;
        bool operator==(const Chave&) const = default;
    };

    QPixmap novaCamada() const;
    // A painter on a layer, in millimetres of the top panel.
    void emMm(QPainter& p) const;
    void prepararLuzes(const devices::DJM900& mixer);
    void prepararControles(const devices::DJM900& mixer);
    void prepararTela(const devices::TelaFx& tela);
    // Copies a rectangle (mm) of a layer onto the widget, at device pixels.
    void copiar(QPainter& p, const QPixmap& camada, double x0, double y0, double x1, double y1) const;

    Chave chave_;
    QPixmap apagado_, aceso_;
    Chave chaveLuzes_;
    QPixmap controles_;
    std::vector<double> chaveControles_;
    QPixmap tela_;
    devices::TelaFx chaveTela_;
    Chave chaveDaTela_;
};

}  // namespace zunda::app
