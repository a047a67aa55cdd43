#pragma once
// Drawing in a panel's own units (millimetres on the mixer, grid units on the
// player), with the painter already scaled to them: colours from the tables'
// "#rrggbb", a control's look on a colour (brightness and saturation, as the
// CSS filters do them), text of a given height anchored at a point, and soft
// glows.
//
// Thread rules: UI thread only.

#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <string_view>

class QPainter;

namespace zunda::app {

QColor corDe(std::string_view hex);
// Brightness multiplies the channels; saturation 0 is the colour's luminance grey.
QColor comLook(QColor c, double brilho, double saturacao = 1);
QColor misturar(QColor a, QColor b, double t);

struct Letra {
    bool negrito = false;
    bool mono = false;
    bool leve = false;
    double largura = 1;  // below 1: condensed
    double espaco = 0;   // extra space between letters, in ems
};

// `tamanho` is the font's height in panel units; the text's middle sits on
// `onde.y()`, and its left, centre or right on `onde.x()`.
void escrever(QPainter& p, const QString& texto, QPointF onde, double tamanho, Qt::Alignment alinhamento,
              const QColor& cor, Letra letra = {});
double larguraDoTexto(const QString& texto, double tamanho, Letra letra = {});

// A round glow from `raio` out to `raio + alcance`, fading to nothing.
void brilhar(QPainter& p, QPointF centro, double raio, double alcance, QColor cor);
// The same around a rectangle with rounded corners.
void brilharCaixa(QPainter& p, const QRectF& caixa, double alcance, QColor cor);

}  // namespace zunda::app
