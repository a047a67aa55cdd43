#pragma once
// The player's case and controls drawn in grid units (972 × 1252) from the
// model's tables: what never changes goes into the panel's cached layer, the
// lamps, knob pointers, the slider cap and the held or pulsing controls are
// drawn over it each frame.
//
// Thread rules: UI thread only.

#include <string_view>
#include <vector>

#include "app/cabine/Desenho.h"
#include "devices/NXS2.h"
#include "devices/TabelasNXS2.h"

class QPainter;

namespace zunda::app {

// The case and everything printed on it, the controls' bodies at rest (closed
// ones dark), the slider's frame and the jog's fixed parts: the cached layer.
void desenharPartesFixasNXS2(QPainter& p, const devices::NXS2& modelo);

// One row's body under a look, without its lamp (and a knob without its pointer).
void desenharControleNXS2(QPainter& p, const devices::nxs2::Controle& linha, const Tinta& tinta, bool comRotulo);
// A knob's pointer alone, over its body in the cached layer.
void desenharPonteiroNXS2(QPainter& p, const devices::nxs2::Controle& linha, const Tinta& tinta, double valor);
// The row's lamp at `nivel` (0 dark to 1 lit); nothing for rows without one.
void desenharLampadaNXS2(QPainter& p, const devices::nxs2::Controle& linha, double nivel, const Tinta& tinta);
// What a lamp covers with its glow, in grid units (empty for rows without one).
QRectF caixaDaLampadaNXS2(const devices::nxs2::Controle& linha);
// The plate of SYNC and MASTER inside its chrome ring.
QRectF caixaDaPlacaNXS2(const devices::nxs2::Controle& l);
// The white glow of a new control's pulse, around the row's outline.
void desenharPulsoNXS2(QPainter& p, const devices::nxs2::Controle& linha, double raio);
// The tempo slider's frame, slot and centre line.
void desenharMolduraDoFaderNXS2(QPainter& p, const Tinta& tinta);
// The tempo slider's cap with its centre line at `y`.
void desenharCapaNXS2(QPainter& p, double y, const Tinta& tinta);

// How far each of the printed texts (nxs2::SERIG, same order) may grow when
// the player is drawn small before it meets a neighbour: texts side by side
// keep a gap between their ends, stacked lines between their capitals; at
// most half again their size, never below it.
const std::vector<double>& folgaDosImpressosNXS2();

// Transport symbols ("▶❚❚", "⏮", "◀◀", "⏏"…) as shapes, so that they never
// depend on a font having them; other texts are drawn as text.
void desenharSimbolo(QPainter& p, QPointF centro, std::string_view simbolo, double tamanho, const QColor& c);

}  // namespace zunda::app
