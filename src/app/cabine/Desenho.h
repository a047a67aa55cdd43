#pragma once
// Drawing helpers both device panels share: the tables' "#rrggbb" colours, the
// looks of the teaching phases applied to a colour (brightness, saturation,
// opacity), glows, centred texts, chrome, knob pointers, the panel's place in
// its widget, and the cached layer of what never changes.
//
// Panels draw in their own units (grid units, millimetres) under a QTransform
// that scales them uniformly onto the widget, so every stroke is vector and
// crisp at any device pixel ratio.
//
// Thread rules: UI thread only (QPainter, fonts and pixmaps).

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainterPath>
#include <QPixmap>
#include <QPointF>
#include <QRectF>
#include <QTransform>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "devices/Fases.h"
#include "devices/Geometria.h"

class QPainter;
class QString;

namespace zunda::app {

// "#rrggbb" (or "#rgb") as a colour with `alfa` opacity; black when unreadable.
QColor corDe(std::string_view hex, double alfa = 1);

// A colour as a look shows it: desaturated, brightened or dimmed like a CSS
// filter (brightness, then saturate), and faded by its opacity.
QColor filtrar(QColor c, const devices::Aparencia& a);

// `a` moved a fraction `t` of the way towards `b`, alpha included.
QColor misturar(const QColor& a, const QColor& b, double t);

// A colour source under one look: panels pass it down to the part they draw.
class Tinta {
public:
    Tinta() = default;
    explicit Tinta(const devices::Aparencia& a)
        : a_(a), neutra_(a.brilho == 1 && a.saturacao == 1 && a.opacidade == 1) {}
    QColor operator()(std::string_view hex, double alfa = 1) const;
    QColor filtrada(const QColor& c) const { return neutra_ ? c : filtrar(c, a_); }
    const devices::Aparencia& aparencia() const { return a_; }
    // Tells looks apart in the keys of cached pictures.
    std::string chave() const;

private:
    devices::Aparencia a_{};
    bool neutra_ = true;
};

// ---- Geometry.
QPointF qp(devices::Ponto p);
QRectF qr(const devices::Caixa& c);
// Where a panel of `largura` × `altura` units lies in a widget of `area`: as
// wide as the widget and at its top when the height allows, else as tall as
// the widget and centred across it.
QRectF lugarDoPainel(const QRectF& area, double largura, double altura);
// Panel units onto that place.
QTransform transformacao(const QRectF& lugar, double largura);
devices::RetanguloNaTela retanguloNaTela(const QRectF& lugar);

// ---- Fills and strokes.
// A chrome disc: a diagonal gradient lit from the upper left.
QBrush cromo(QPointF centro, double raio, const QColor& claro, const QColor& escuro);
// A soft glow of `raio` units around a shape, in `c` fading outwards.
void halo(QPainter& p, const QPainterPath& forma, double raio, const QColor& c);
// The same around a circle, as a radial gradient (cheaper).
void haloCircular(QPainter& p, QPointF centro, double raioForma, double raio, const QColor& c);
// A pen `largura` panel units wide, or, when that is thinner than about a
// device pixel and a half, a one-pixel cosmetic pen darkened to the same
// weight: the painter draws those several times faster, and at that size
// they look the same.
QPen canetaFina(const QPainter& p, double largura, QColor c, Qt::PenCapStyle ponta = Qt::FlatCap);
// A knob's pointer: a line from `de` to `ate` units from the centre, turned
// `graus` clockwise from twelve o'clock.
void ponteiroDeKnob(QPainter& p, QPointF centro, double de, double ate, double graus, double largura, const QColor& c);

// ---- Texts.
struct Letra {
    double tamanho = 10;  // pixel size in panel units
    int peso = QFont::Normal;
    bool mono = false;
    double espacamentoEm = 0;
    int largura = 100;  // percent of the letters' normal width: below 100, condensed
};
QFont fonte(const Letra& l);
// Centred horizontally on `x` and vertically on `y` (the middle of its capitals).
void textoCentrado(QPainter& p, QPointF centro, const QString& texto, const QFont& f, const QColor& c);
// Left or right aligned on `x`, centred vertically on `y`.
void textoAEsquerda(QPainter& p, QPointF inicio, const QString& texto, const QFont& f, const QColor& c);
void textoADireita(QPainter& p, QPointF fim, const QString& texto, const QFont& f, const QColor& c);
// Left, centred or right on `x` by `alinhamento` (Qt::AlignLeft, AlignHCenter
// or AlignRight), centred vertically on `y`.
void textoAlinhado(QPainter& p, QPointF onde, const QString& texto, const QFont& f, const QColor& c,
                   Qt::Alignment alinhamento);
double larguraDoTexto(const QString& texto, const QFont& f);
// The text cut with an ellipsis to fit `largura` panel units.
QString textoCortado(const QString& texto, const QFont& f, double largura);
// Labels stay readable when a panel is drawn small: a size in panel units
// grown so that it is at least kLetraMinimaPx on screen under the painter's
// scale, but at most `aumentoMaximo` times what is printed (the room around it).
inline constexpr double kLetraMinimaPx = 6.5;
double tamanhoLegivel(const QPainter& p, double tamanho, double aumentoMaximo);

// ---- Pixels.
// Lays an axis-aligned rectangle (image pixels, fractional edges) of colour
// `c` over a premultiplied ARGB image, each pixel covered by the share of it
// the rectangle takes: a box filter, so that many thin bars shrunk onto few
// pixels neither vanish nor shimmer, at a fraction of a painter's cost.
void somarRetangulo(QImage& img, const QRectF& r, const QColor& c);

// ---- The layer painted once per size and device pixel ratio.
class CamadaFixa {
public:
    using Pintar = std::function<void(QPainter&)>;
    // The layer for a widget of `tamanho` logical pixels at `dpr`, painted by
    // `pintar` (in logical pixels) when the size or ratio changed or after
    // invalidar(). Layers given the same `chave` look alike (two players in
    // the same phase): at the same size and ratio they share one picture,
    // painted once.
    const QPixmap& obter(QSize tamanho, qreal dpr, const Pintar& pintar, const std::string& chave = {});
    // The next obter() paints again, and no other layer takes this picture.
    void invalidar();

private:
    std::shared_ptr<const QPixmap> pixmap_;
    std::string chave_;  // the key with the size and ratio; empty: not shared
    QSize tamanho_;
    qreal dpr_ = 0;
};

// Small pictures of what changes seldom (a lit lamp, a text that changes a
// few times a second), painted once for a key and then blitted: painting a
// text or a glow costs far more than copying its pixels.
class Sprites {
public:
    using Pintar = std::function<void(QPainter&)>;
    // Draws the picture of `chave` over `caixa` (panel units) under `p`'s
    // transform (a scale and a translation), painting it with `pintar` in
    // panel units the first time, or again after the scale or the ratio
    // changed. `opacidade` fades the copy.
    void desenhar(QPainter& p, const std::string& chave, const QRectF& caixa, const Pintar& pintar,
                  double opacidade = 1);
    void limpar() { sprites_.clear(); }
    std::size_t quantos() const { return sprites_.size(); }

private:
    struct Sprite {
        QPixmap pixmap;
        QPointF origem;  // device pixels, whole
    };
    std::unordered_map<std::string, Sprite> sprites_;
    QTransform transformacao_;
    qreal dpr_ = 0;
};

}  // namespace zunda::app
