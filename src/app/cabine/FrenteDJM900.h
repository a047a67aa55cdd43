#pragma once
// The parts of the mixer's top panel that move, each painted on its own so
// the panel's layers (CamadasDJM900) can cache what a frame does not change:
// a control's moving part (knob cap, selector bar, switch lever, fader cap)
// or its lens with its light, a level meter, the MIC lamp and the BEAT FX
// screen's text. A control that pulses as new, is held or flashes a refusal
// is painted whole (body, glow and moving part) in that look.
//
// Thread rules: UI thread only.

#include <QColor>
#include <QFont>
#include <QString>

#include "devices/BeatFxDJM900.h"
#include "devices/TabelasDJM900.h"

class QPainter;

namespace zunda::devices {
class DJM900;
class QuadroDJM900;
}  // namespace zunda::devices

namespace zunda::app {

// The painter is in millimetres of the top panel throughout.

// Whether the control shows its steady look (what a cache may hold).
bool lookEstavel(const devices::DJM900& mixer, const devices::djm::Entrada& e);
// `luz` and `ligado` are for lenses only.
void pintarControle(QPainter& p, const devices::DJM900& mixer, const devices::djm::Entrada& e, double luz, bool ligado);
void pintarMedidor(QPainter& p, double x, int acesos, bool ligado, double opacidade);
void pintarLampadaMic(QPainter& p, const devices::DJM900& mixer, const devices::QuadroDJM900& quadro);
// One line of the BEAT FX screen laid out: the left field from x0, the right
// one ending at x1, never running into each other.
struct LinhaDaTela {
    QString textoEsq, textoDir;
    QFont fonteEsq, fonteDir;
    QColor corEsq, corDir;
    double x0 = 0, x1 = 0, y = 0;
};
LinhaDaTela arrumarLinhaDaTela(const devices::TelaFx& tela, int linha);
void pintarTextoDaTela(QPainter& p, const devices::TelaFx& tela);

}  // namespace zunda::app
