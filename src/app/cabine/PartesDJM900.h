#pragma once
// The mixer's kinds of control, drawn in millimetres of the panel: each kind
// in three layers, so the painter can keep what never moves in its cache —
// the body, the control's own silkscreen (label, ends, ticks, names, scale)
// and the part that moves (a knob's cap, a selector's bar, a lens, a lever, a
// fader's cap).
//
// Thread rules: UI thread only.

#include <QColor>
#include <QFont>
#include <QRectF>

#include "app/cabine/Desenho.h"
#include "devices/Fases.h"
#include "devices/TabelasDJM900.h"

class QPainter;

namespace zunda::app {

// Where the tables anchor a text, as an alignment for textoAlinhado().
Qt::Alignment alinhamentoDe(devices::djm::Ancora a);

// The mixer's printed texts: `tamanho` mm high, bold or light, monospaced,
// condensed to `largura` of their width, spaced by `espaco` ems.
struct EstiloDoTexto {
    bool negrito = false;
    bool mono = false;
    bool leve = false;
    double largura = 1;
    double espaco = 0;
};
QFont fonteDoMixer(double tamanho, EstiloDoTexto estilo = {});
// A soft glow around a box with rounded corners.
void haloDaCaixa(QPainter& p, const QRectF& caixa, double alcance, const QColor& c);

// A control's look on its colours: brightness and saturation, the opacity of
// what is drawn, and the white glow of a new control.
struct LookDoControle {
    double brilho = 1;
    double saturacao = 1;
    double opacidade = 1;
    double glow = 0;  // mm
    bool rotuloVisivel = true;

    static LookDoControle de(const devices::Aparencia& a);
    QColor operator()(const QColor& c) const;
    // Steady: what the cache may hold (no pulse, nothing held).
    bool estavel() const { return glow == 0 && (brilho == 1 || brilho == 0.42); }
};

// The body under the moving part.
void pintarCorpo(QPainter& p, const devices::djm::Entrada& e, const LookDoControle& look);
// The control's own printed texts and marks, at the silkscreen's opacity.
void pintarSerigrafiaDe(QPainter& p, const devices::djm::Entrada& e, double opacidade);

// What moves. A knob's value 0..1, a selector's or switch's position, a fader's value.
void pintarCapaDoKnob(QPainter& p, const devices::djm::Entrada& e, double valor, const LookDoControle& look);
void pintarBarraDoSeletor(QPainter& p, const devices::djm::Entrada& e, int posicao, const LookDoControle& look);
void pintarAlavanca(QPainter& p, const devices::djm::Entrada& e, int posicao, const LookDoControle& look);
void pintarCapaDoFader(QPainter& p, const devices::djm::Entrada& e, double valor, const LookDoControle& look);

// A button's lens: `luz` 0 (dark) to 1 (lit in its colour, with its glow);
// without power the lens is the unpowered dark and nothing glows.
struct EstadoDaLente {
    double luz = 0;
    bool ligado = true;
};
void pintarLente(QPainter& p, const devices::djm::Entrada& e, EstadoDaLente estado, const LookDoControle& look);

// A white glow around the control, for the pulse of a new one.
void pintarGlowDoControle(QPainter& p, const devices::djm::Entrada& e, double alcance, double intensidade);

}  // namespace zunda::app
