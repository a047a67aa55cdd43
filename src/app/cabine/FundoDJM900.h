#pragma once
// What never moves on the mixer's top panel, painted once per size, phase and
// power into the panel's cache: the body, its dividers and plates, the
// silkscreen with its owners' looks, the curve icons, the meter frames, the
// screen's frame and background, and every control's body and own
// silkscreen in its steady look (open, or closed and dark).
//
// Thread rules: UI thread only.

class QPainter;

namespace zunda::devices {
class DJM900;
}

namespace zunda::app {

// The painter is in millimetres of the top panel.
void pintarFundoDoTopo(QPainter& p, const devices::DJM900& mixer);

}  // namespace zunda::app
