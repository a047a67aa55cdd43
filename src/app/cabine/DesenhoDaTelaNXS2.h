#pragma once
// The player's main screen in grid units, over the LCD's rectangle: title and
// playing time, the beat-aligned waveform with the played part and bar lines,
// BPM, tempo, range and MT, and the "DE OUVIDO" tape when covered.
//
// The texts change a few times a second at most and are kept as pictures in
// `sprites`; the waveform moves every frame and is laid straight into
// `pixels` at the screen's own resolution.
//
// Thread rules: UI thread only.

#include <QImage>

#include "app/cabine/Desenho.h"
#include "devices/TelaNXS2.h"

class QPainter;

namespace zunda::app {

void desenharTelaNXS2(QPainter& p, const devices::TelaNXS2& tela, const Tinta& tinta, Sprites& sprites, QImage& pixels);

}  // namespace zunda::app
