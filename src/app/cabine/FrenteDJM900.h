#pragma once
// The parts of the mixer's top panel that move, each painted on its own so
// the panel's layers (CamadasDJM900) can cache what a frame does not change:
// a control's moving part (knob cap, selector bar, switch lever, fader cap)
// or its lens with its light, a level meter, the MIC lamp and the BEAT FX
// screen's text. A control that pulses as new, is held or flashes a refusal
// is painted whole (body, glow and moving part) in that look.
//
// Thread rules: UI thread only.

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
void pintarTextoDaTela(QPainter& p, const devices::TelaFx& tela);

}  // namespace zunda::app
