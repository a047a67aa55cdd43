#include "app/cabine/PincelMm.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QRadialGradient>
#include <algorithm>
#include <array>

namespace zunda::app {

namespace {

// Fonts are laid out at this pixel size and scaled to the text's height.
constexpr int kTamanhoBase = 64;
// Where a line of capitals has its middle, as a fraction of the font's height
// above the baseline.
constexpr double kMeioDasMaiusculas = 0.36;

// The six styles: regular, bold, light, (light bold unused), mono, mono bold.
struct Fontes {
    std::array<QFont, 6> fonte;
    std::array<QFontMetricsF, 6> metricas;

    static QFont criar(int i) {
        QFont q(i >= 4 ? QStringLiteral("DejaVu Sans Mono") : QStringLiteral("DejaVu Sans"));
        q.setPixelSize(kTamanhoBase);
        q.setStyleHint(i >= 4 ? QFont::Monospace : QFont::SansSerif);
        q.setWeight(i % 2 ? QFont::Bold : (i == 2 ? QFont::Light : QFont::Normal));
        q.setHintingPreference(QFont::PreferNoHinting);
        return q;
    }
    Fontes()
        : fonte{criar(0), criar(1), criar(2), criar(3), criar(4), criar(5)}, metricas{QFontMetricsF(fonte[0]),
                                                                                      QFontMetricsF(fonte[1]),
                                                                                      QFontMetricsF(fonte[2]),
                                                                                      QFontMetricsF(fonte[3]),
                                                                                      QFontMetricsF(fonte[4]),
                                                                                      QFontMetricsF(fonte[5])} {}
};

// Built at the first text, once the application exists.
const Fontes& fontes() {
    static const Fontes f;
    return f;
}

size_t estilo(const Letra& l) {
    return l.mono ? 4 + (l.negrito ? 1 : 0) : (l.leve ? 2 : (l.negrito ? 1 : 0));
}

const QFont& fonte(const Letra& l) {
    return fontes().fonte[estilo(l)];
}

const QFontMetricsF& metricas(const Letra& l) {
    return fontes().metricas[estilo(l)];
}

}  // namespace

QColor corDe(std::string_view hex) {
    return QColor(QString::fromLatin1(hex.data(), static_cast<qsizetype>(hex.size())));
}

QColor comLook(QColor c, double brilho, double saturacao) {
    double r = c.redF(), g = c.greenF(), b = c.blueF();
    if (saturacao != 1) {
        const double y = 0.2126 * r + 0.7152 * g + 0.0722 * b;
        r = y + (r - y) * saturacao;
        g = y + (g - y) * saturacao;
        b = y + (b - y) * saturacao;
    }
    const auto canal = [brilho](double v) { return static_cast<float>(std::clamp(v * brilho, 0.0, 1.0)); };
    return QColor::fromRgbF(canal(r), canal(g), canal(b), c.alphaF());
}

QColor misturar(QColor a, QColor b, double t) {
    const auto m = [t](float x, float y) { return static_cast<float>(x + (y - x) * t); };
    return QColor::fromRgbF(m(a.redF(), b.redF()), m(a.greenF(), b.greenF()), m(a.blueF(), b.blueF()),
                            m(a.alphaF(), b.alphaF()));
}

namespace {
// The width at the base size, letter spacing included.
double larguraBase(const QString& texto, const Letra& letra) {
    return metricas(letra).horizontalAdvance(texto) +
           letra.espaco * kTamanhoBase * static_cast<double>(std::max<qsizetype>(0, texto.size() - 1));
}
}  // namespace

double larguraDoTexto(const QString& texto, double tamanho, Letra letra) {
    return larguraBase(texto, letra) * tamanho / kTamanhoBase * letra.largura;
}

void escrever(QPainter& p, const QString& texto, QPointF onde, double tamanho, Qt::Alignment alinhamento,
              const QColor& cor, Letra letra) {
    if (texto.isEmpty() || tamanho <= 0) return;
    const double w = larguraBase(texto, letra);
    double x = 0;
    if (alinhamento & Qt::AlignHCenter) x = -w / 2;
    if (alinhamento & Qt::AlignRight) x = -w;
    p.save();
    p.translate(onde);
    p.scale(tamanho / kTamanhoBase * letra.largura, tamanho / kTamanhoBase);
    p.setFont(fonte(letra));
    p.setPen(cor);
    const double base = kMeioDasMaiusculas * kTamanhoBase;
    if (letra.espaco == 0) {
        p.drawText(QPointF(x, base), texto);
    } else {
        for (const QChar ch : texto) {
            p.drawText(QPointF(x, base), QString(ch));
            x += metricas(letra).horizontalAdvance(ch) + letra.espaco * kTamanhoBase;
        }
    }
    p.restore();
}

void brilhar(QPainter& p, QPointF centro, double raio, double alcance, QColor cor) {
    if (alcance <= 0 || cor.alpha() == 0) return;
    const double fora = raio + alcance;
    QRadialGradient g(centro, fora);
    QColor transparente = cor;
    transparente.setAlpha(0);
    g.setColorAt(0, cor);
    g.setColorAt(raio / fora, cor);
    g.setColorAt(1, transparente);
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawEllipse(centro, fora, fora);
    p.restore();
}

void brilharCaixa(QPainter& p, const QRectF& caixa, double alcance, QColor cor) {
    if (alcance <= 0 || cor.alpha() == 0) return;
    // Rings of falling opacity approximate a blurred edge.
    constexpr int kAneis = 4;
    p.save();
    p.setBrush(Qt::NoBrush);
    const double passo = alcance / kAneis;
    for (int i = 0; i < kAneis; ++i) {
        QColor c = cor;
        c.setAlphaF(cor.alphaF() * (1 - (i + 0.5) / kAneis) * 0.6);
        p.setPen(QPen(c, passo));
        const double d = passo * (i + 0.5);
        p.drawRoundedRect(caixa.adjusted(-d, -d, d, d), d + 0.5, d + 0.5);
    }
    p.restore();
}

}  // namespace zunda::app
