#pragma once
// What moves on the mixer's top panel, painted over the cached background at
// every repaint: knob caps, selector bars, switch levers, fader caps, the
// lenses with their light, the meters, the MIC lamp and the BEAT FX screen's
// text; and, while a control pulses as new or is held, its body in that look.
//
// Thread rules: UI thread only.

class QPainter;

namespace zunda::devices {
class DJM900;
class QuadroDJM900;
}  // namespace zunda::devices

namespace zunda::app {

// The painter is in millimetres of the top panel.
void pintarFrenteDoTopo(QPainter& p, const devices::DJM900& mixer, const devices::QuadroDJM900& quadro);

}  // namespace zunda::app
