#include "app/cabine/Desenho.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>
#include <QString>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace zunda::app {

namespace {

int hexDigito(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

double limitar01(double v) {
    return v < 0 ? 0 : (v > 1 ? 1 : v);
}

// Fonts are built this many times larger than drawn and scaled down when
// drawing, so that fractional sizes in panel units stay exact.
constexpr double kEscalaDaFonte = 16;

// Draws `texto` with its left end at x and its capitals centred on y.
void desenharEm(QPainter& p, double x, double y, const QString& texto, const QFont& f, const QColor& c) {
    const QFontMetricsF m(f);
    const QTransform antes = p.transform();
    p.setTransform(QTransform::fromScale(1 / kEscalaDaFonte, 1 / kEscalaDaFonte) * QTransform::fromTranslate(x, y) *
                   antes);
    p.setPen(c);
    p.setFont(f);
    p.drawText(QPointF(0, m.capHeight() / 2), texto);
    p.setTransform(antes);
}

}  // namespace

QColor cor(std::string_view hex, double alfa) {
    QColor c(Qt::black);
    if (!hex.empty() && hex.front() == '#') hex.remove_prefix(1);
    auto canal = [&](std::size_t i, std::size_t n) {
        if (n == 1) {
            const int d = hexDigito(hex[i]);
            return d < 0 ? 0 : d * 17;
        }
        const int a = hexDigito(hex[i]);
        const int b = hexDigito(hex[i + 1]);
        return a < 0 || b < 0 ? 0 : a * 16 + b;
    };
    if (hex.size() == 6) {
        c = QColor(canal(0, 2), canal(2, 2), canal(4, 2));
    } else if (hex.size() == 3) {
        c = QColor(canal(0, 1), canal(1, 1), canal(2, 1));
    }
    c.setAlphaF(static_cast<float>(limitar01(alfa)));
    return c;
}

QColor filtrar(QColor c, const devices::Aparencia& a) {
    double r = c.redF() * a.brilho;
    double g = c.greenF() * a.brilho;
    double b = c.blueF() * a.brilho;
    r = limitar01(r);
    g = limitar01(g);
    b = limitar01(b);
    if (a.saturacao != 1) {
        // The CSS saturate() matrix.
        const double s = a.saturacao;
        const double r2 = (0.213 + 0.787 * s) * r + (0.715 - 0.715 * s) * g + (0.072 - 0.072 * s) * b;
        const double g2 = (0.213 - 0.213 * s) * r + (0.715 + 0.285 * s) * g + (0.072 - 0.072 * s) * b;
        const double b2 = (0.213 - 0.213 * s) * r + (0.715 - 0.715 * s) * g + (0.072 + 0.928 * s) * b;
        r = limitar01(r2);
        g = limitar01(g2);
        b = limitar01(b2);
    }
    QColor out;
    out.setRgbF(static_cast<float>(r), static_cast<float>(g), static_cast<float>(b),
                static_cast<float>(limitar01(c.alphaF() * a.opacidade)));
    return out;
}

QColor misturar(const QColor& a, const QColor& b, double t) {
    const auto m = [t](float x, float y) { return static_cast<float>(x + (y - x) * t); };
    return QColor::fromRgbF(m(a.redF(), b.redF()), m(a.greenF(), b.greenF()), m(a.blueF(), b.blueF()),
                            m(a.alphaF(), b.alphaF()));
}

QColor Tinta::operator()(std::string_view hex, double alfa) const {
    return filtrada(cor(hex, alfa));
}

QPointF qp(devices::Ponto p) {
    return {p.x, p.y};
}

QRectF qr(const devices::Caixa& c) {
    return QRectF(QPointF(c.x0, c.y0), QPointF(c.x1, c.y1));
}

QRectF lugarDoPainel(const QRectF& area, double largura, double altura) {
    const double hPelaLargura = area.width() * altura / largura;
    if (hPelaLargura <= area.height() + 0.5) return {area.left(), area.top(), area.width(), hPelaLargura};
    const double w = area.height() * largura / altura;
    return {area.left() + (area.width() - w) / 2, area.top(), w, area.height()};
}

QTransform transformacao(const QRectF& lugar, double largura) {
    const double s = lugar.width() / largura;
    return {s, 0, 0, s, lugar.left(), lugar.top()};
}

devices::RetanguloNaTela retanguloNaTela(const QRectF& lugar) {
    return {lugar.left(), lugar.top(), lugar.width(), lugar.height()};
}

QBrush cromo(QPointF centro, double raio, const QColor& claro, const QColor& escuro) {
    QLinearGradient g(centro + QPointF(-raio, -raio) * 0.7, centro + QPointF(raio, raio) * 0.7);
    g.setColorAt(0, claro);
    g.setColorAt(0.55, escuro);
    g.setColorAt(1, claro.darker(180));
    return g;
}

void halo(QPainter& p, const QPainterPath& forma, double raio, const QColor& c) {
    if (raio <= 0 || c.alpha() == 0) return;
    p.save();
    p.setBrush(Qt::NoBrush);
    QColor camada = c;
    camada.setAlphaF(c.alphaF() / 3);
    // Three strokes, wide to narrow: their overlap fades outwards.
    for (double k : {1.0, 0.66, 0.33}) {
        p.setPen(QPen(camada, 2 * raio * k, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPath(forma);
    }
    p.restore();
}

void haloCircular(QPainter& p, QPointF centro, double raioForma, double raio, const QColor& c) {
    if (raio <= 0 || c.alpha() == 0) return;
    const double total = raioForma + raio;
    QRadialGradient g(centro, total);
    QColor fim = c;
    fim.setAlpha(0);
    g.setColorAt(0, c);
    g.setColorAt(raioForma / total, c);
    g.setColorAt(1, fim);
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawEllipse(centro, total, total);
}

void ponteiroDeKnob(QPainter& p, QPointF centro, double de, double ate, double graus, double largura, const QColor& c) {
    const double a = graus * std::numbers::pi / 180;
    const QPointF dir(std::sin(a), -std::cos(a));
    p.setPen(QPen(c, largura, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(centro + dir * de, centro + dir * ate);
}

QFont fonte(const Letra& l) {
    QFont f;
    if (l.mono) {
        f.setFamilies({QStringLiteral("Menlo"), QStringLiteral("DejaVu Sans Mono"), QStringLiteral("Courier New")});
        f.setStyleHint(QFont::Monospace);
        f.setFixedPitch(true);
    } else {
        f.setFamilies({QStringLiteral("Helvetica Neue"), QStringLiteral("Arial"), QStringLiteral("DejaVu Sans")});
        f.setStyleHint(QFont::SansSerif);
    }
    const double px = l.tamanho * kEscalaDaFonte;
    f.setPixelSize(std::max(1, static_cast<int>(std::lround(px))));
    f.setWeight(static_cast<QFont::Weight>(l.peso));
    if (l.espacamentoEm != 0) f.setLetterSpacing(QFont::AbsoluteSpacing, l.espacamentoEm * px);
    if (l.largura != 100) f.setStretch(l.largura);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

double larguraDoTexto(const QString& texto, const QFont& f) {
    // Letter spacing follows the last letter too; it does not count.
    const double espaco = f.letterSpacingType() == QFont::AbsoluteSpacing ? f.letterSpacing() : 0;
    return (QFontMetricsF(f).horizontalAdvance(texto) - espaco) / kEscalaDaFonte;
}

QString textoCortado(const QString& texto, const QFont& f, double largura) {
    return QFontMetricsF(f).elidedText(texto, Qt::ElideRight, largura * kEscalaDaFonte);
}

void textoCentrado(QPainter& p, QPointF centro, const QString& texto, const QFont& f, const QColor& c) {
    desenharEm(p, centro.x() - larguraDoTexto(texto, f) / 2, centro.y(), texto, f, c);
}

void textoAEsquerda(QPainter& p, QPointF inicio, const QString& texto, const QFont& f, const QColor& c) {
    desenharEm(p, inicio.x(), inicio.y(), texto, f, c);
}

void textoADireita(QPainter& p, QPointF fim, const QString& texto, const QFont& f, const QColor& c) {
    desenharEm(p, fim.x() - larguraDoTexto(texto, f), fim.y(), texto, f, c);
}

void textoAlinhado(QPainter& p, QPointF onde, const QString& texto, const QFont& f, const QColor& c,
                   Qt::Alignment alinhamento) {
    if (alinhamento & Qt::AlignRight) {
        textoADireita(p, onde, texto, f, c);
    } else if (alinhamento & Qt::AlignHCenter) {
        textoCentrado(p, onde, texto, f, c);
    } else {
        textoAEsquerda(p, onde, texto, f, c);
    }
}

const QPixmap& CamadaFixa::obter(QSize tamanho, qreal dpr, const Pintar& pintar) {
    if (valida_ && tamanho == tamanho_ && dpr == dpr_) return pixmap_;
    tamanho_ = tamanho;
    dpr_ = dpr;
    pixmap_ = QPixmap(QSize(std::max(1, static_cast<int>(std::ceil(tamanho.width() * dpr))),
                            std::max(1, static_cast<int>(std::ceil(tamanho.height() * dpr)))));
    pixmap_.setDevicePixelRatio(dpr);
    pixmap_.fill(Qt::transparent);
    {
        QPainter p(&pixmap_);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        pintar(p);
    }
    valida_ = true;
    return pixmap_;
}

}  // namespace zunda::app
