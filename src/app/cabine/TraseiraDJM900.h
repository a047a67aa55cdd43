#pragma once
// The mixer's rear panel as the student sees it from behind (channel 1 on the
// right), in millimetres of the rear: the body, the channel groups and the
// ports never move; the sockets (by the look of the rear's phase, brighter
// under the pointer), the cables of the plugged jacks, the POWER lever and
// the prints over the cords are painted at every repaint.
//
// Thread rules: UI thread only.

#include <string_view>

class QPainter;

namespace zunda::devices {
class DJM900;
}

namespace zunda::app {

void pintarFundoDaTraseira(QPainter& p, const devices::DJM900& mixer);
// `apontado`: the jack under the pointer, or empty.
void pintarFrenteDaTraseira(QPainter& p, const devices::DJM900& mixer, std::string_view apontado);

}  // namespace zunda::app
