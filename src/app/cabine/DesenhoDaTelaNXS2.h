#pragma once
// The player's main screen in grid units, over the LCD's rectangle: title and
// playing time, the beat-aligned waveform with the played part and bar lines,
// BPM, tempo, range and MT, and the "DE OUVIDO" tape when covered.
//
// Thread rules: UI thread only.

#include "app/cabine/Desenho.h"
#include "devices/TelaNXS2.h"

class QPainter;

namespace zunda::app {

void desenharTelaNXS2(QPainter& p, const devices::TelaNXS2& tela, const Tinta& tinta);

}  // namespace zunda::app
