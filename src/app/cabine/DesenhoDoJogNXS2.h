#pragma once
// The player's jog wheel in grid units: the parts that never move (disc,
// rubber, chrome ring, top plate, brushed rings, centre screen) for the cached
// layer, and each frame what turns with the platter or follows the deck (grip
// lines, specular wedges, touch rings, position ring, cue marker, texts).
//
// Thread rules: UI thread only.

#include <QColor>

#include "app/cabine/Desenho.h"
#include "devices/JogNXS2.h"

class QPainter;

namespace zunda::app {

void desenharJogFixoNXS2(QPainter& p, const Tinta& tinta);
// `corDeToque` is the deck's accent colour, for the ring of an edge touch;
// the centre texts are kept in `sprites`.
void desenharJogNXS2(QPainter& p, const devices::EstadoDoJog& jog, const QColor& corDeToque, const Tinta& tinta,
                     Sprites& sprites);

}  // namespace zunda::app
