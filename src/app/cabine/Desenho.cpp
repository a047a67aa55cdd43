#include "app/cabine/Desenho.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPaintDevice>
#include <QPainter>
#include <QRadialGradient>
#include <QString>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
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

QColor corDe(std::string_view hex, double alfa) {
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
    return filtrada(corDe(hex, alfa));
}

std::string Tinta::chave() const {
    if (neutra_) return "n";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.3f/%.3f/%.3f", a_.brilho, a_.saturacao, a_.opacidade);
    return buf;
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

QPen canetaFina(const QPainter& p, double largura, QColor c, Qt::PenCapStyle ponta) {
    const QTransform& t = p.transform();
    const double px = largura * std::sqrt(std::abs(t.determinant())) * p.device()->devicePixelRatioF();
    if (px >= 1.6) return QPen(c, largura, Qt::SolidLine, ponta);
    c.setAlphaF(static_cast<float>(std::min(1.0, c.alphaF() * px)));
    QPen caneta(c, 0, Qt::SolidLine, ponta);
    caneta.setCosmetic(true);
    return caneta;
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

double tamanhoLegivel(const QPainter& p, double tamanho, double aumentoMaximo) {
    const QTransform& t = p.worldTransform();
    const double pxPorUnidade = std::hypot(t.m11(), t.m12());
    if (pxPorUnidade <= 0) return tamanho;
    return std::clamp(kLetraMinimaPx / pxPorUnidade, tamanho, tamanho * std::max(1.0, aumentoMaximo));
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

void somarRetangulo(QImage& img, const QRectF& r, const QColor& c) {
    const double esq = std::max(0.0, r.left());
    const double dir = std::min(static_cast<double>(img.width()), r.right());
    const double topo = std::max(0.0, r.top());
    const double base = std::min(static_cast<double>(img.height()), r.bottom());
    if (esq >= dir || topo >= base) return;
    const int x0 = static_cast<int>(esq), x1 = static_cast<int>(std::ceil(dir));
    const int y0 = static_cast<int>(topo), y1 = static_cast<int>(std::ceil(base));
    // A pixel covered by `k` gets the colour premultiplied by k over what it had,
    // in fixed point: channels × 256.
    struct Mistura {
        int r, g, b, a, resta;
    };
    const double alfa = c.alphaF();
    auto mistura = [&](double k) {
        const double a = alfa * k;
        return Mistura{static_cast<int>(c.redF() * a * 255 * 256), static_cast<int>(c.greenF() * a * 255 * 256),
                       static_cast<int>(c.blueF() * a * 255 * 256), static_cast<int>(a * 255 * 256),
                       static_cast<int>(std::lround((1 - a) * 256))};
    };
    auto pintar = [](QRgb& d, const Mistura& m) {
        d = qRgba((m.r + qRed(d) * m.resta) >> 8, (m.g + qGreen(d) * m.resta) >> 8, (m.b + qBlue(d) * m.resta) >> 8,
                  (m.a + qAlpha(d) * m.resta) >> 8);
    };
    constexpr int kColunas = 8;  // thin bars: the usual case, kept on the stack
    Mistura cheia[kColunas];
    const bool poucas = x1 - x0 <= kColunas;
    auto largura = [&](int x) { return std::min(dir, x + 1.0) - std::max(esq, static_cast<double>(x)); };
    if (poucas)
        for (int x = x0; x < x1; ++x)
            cheia[x - x0] = mistura(largura(x));
    for (int y = y0; y < y1; ++y) {
        const double cy = std::min(base, y + 1.0) - std::max(topo, static_cast<double>(y));
        auto* linha = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = x0; x < x1; ++x)
            pintar(linha[x], cy >= 1 && poucas ? cheia[x - x0] : mistura(cy * largura(x)));
    }
}

namespace {

// The shared layers, held by their widgets; the entries only point at them.
std::map<std::string, std::weak_ptr<const QPixmap>>& camadasCompartilhadas() {
    static std::map<std::string, std::weak_ptr<const QPixmap>> camadas;
    return camadas;
}

}  // namespace

const QPixmap& CamadaFixa::obter(QSize tamanho, qreal dpr, const Pintar& pintar, const std::string& chave) {
    if (pixmap_ && tamanho == tamanho_ && dpr == dpr_) return *pixmap_;
    tamanho_ = tamanho;
    dpr_ = dpr;
    auto& compartilhadas = camadasCompartilhadas();
    chave_.clear();
    if (!chave.empty()) {
        char medida[64];
        std::snprintf(medida, sizeof medida, "|%dx%d@%.3f", tamanho.width(), tamanho.height(), dpr);
        chave_ = chave + medida;
        if (auto it = compartilhadas.find(chave_); it != compartilhadas.end()) {
            if (auto existente = it->second.lock()) {
                pixmap_ = std::move(existente);
                return *pixmap_;
            }
        }
    }
    auto pixmap = std::make_shared<QPixmap>(QSize(std::max(1, static_cast<int>(std::ceil(tamanho.width() * dpr))),
                                                  std::max(1, static_cast<int>(std::ceil(tamanho.height() * dpr)))));
    pixmap->setDevicePixelRatio(dpr);
    pixmap->fill(Qt::transparent);
    {
        QPainter p(pixmap.get());
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        pintar(p);
    }
    pixmap_ = std::move(pixmap);
    if (!chave_.empty()) {
        // Entries of layers nobody holds any more go with the next one added.
        std::erase_if(compartilhadas, [](const auto& e) { return e.second.expired(); });
        compartilhadas[chave_] = pixmap_;
    }
    return *pixmap_;
}

void CamadaFixa::invalidar() {
    auto& compartilhadas = camadasCompartilhadas();
    if (!chave_.empty()) {
        auto it = compartilhadas.find(chave_);
        if (it != compartilhadas.end() && it->second.lock() == pixmap_) compartilhadas.erase(it);
    }
    pixmap_.reset();
}

void Sprites::desenhar(QPainter& p, const std::string& chave, const QRectF& caixa, const Pintar& pintar,
                       double opacidade) {
    const QTransform t = p.transform();
    const qreal dpr = p.device()->devicePixelRatioF();
    if (t != transformacao_ || dpr != dpr_) {
        sprites_.clear();
        transformacao_ = t;
        dpr_ = dpr;
    }
    // Keys that change all the time (a clock) must not pile up.
    constexpr std::size_t kMaximo = 256;
    auto it = sprites_.find(chave);
    if (it == sprites_.end()) {
        if (sprites_.size() >= kMaximo) sprites_.clear();
        // Whole device pixels, the fraction kept inside the picture, so that
        // the copy lands exactly where a direct drawing would.
        const QRectF r = t.mapRect(caixa);
        const QPointF origem(std::floor(r.left()), std::floor(r.top()));
        const QSize tamanho(static_cast<int>(std::ceil(r.right() - origem.x())) + 1,
                            static_cast<int>(std::ceil(r.bottom() - origem.y())) + 1);
        Sprite s;
        s.origem = origem;
        s.pixmap = QPixmap(QSize(std::max(1, static_cast<int>(std::ceil(tamanho.width() * dpr))),
                                 std::max(1, static_cast<int>(std::ceil(tamanho.height() * dpr)))));
        s.pixmap.setDevicePixelRatio(dpr);
        s.pixmap.fill(Qt::transparent);
        {
            QPainter q(&s.pixmap);
            q.setRenderHint(QPainter::Antialiasing);
            q.setRenderHint(QPainter::TextAntialiasing);
            q.setTransform(t * QTransform::fromTranslate(-origem.x(), -origem.y()));
            pintar(q);
        }
        it = sprites_.emplace(chave, std::move(s)).first;
    }
    const QTransform antes = p.transform();
    const qreal opacidadeAntes = p.opacity();
    p.resetTransform();
    p.setOpacity(opacidadeAntes * opacidade);
    p.drawPixmap(it->second.origem, it->second.pixmap);
    p.setOpacity(opacidadeAntes);
    p.setTransform(antes);
}

}  // namespace zunda::app
