#include "app/colecao/DesenhoDaOnda.h"

#include <QFont>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace zunda::app {

namespace {

// Texts kept at most; the label changes with the tempo fader.
constexpr std::size_t kTextosGuardados = 64;
constexpr QRgb kBranco = 0xffffffff;
constexpr QRgb kTocado = 0xff3a4150;
constexpr QRgb kTextoApagado = 0xff4b5563;

// Opaque `cor` at `alfa` (0…255) over an opaque pixel.
inline QRgb sobre(QRgb fundo, QRgb cor, int alfa) {
    const int b = 255 - alfa;
    return qRgb((qRed(cor) * alfa + qRed(fundo) * b) / 255, (qGreen(cor) * alfa + qGreen(fundo) * b) / 255,
                (qBlue(cor) * alfa + qBlue(fundo) * b) / 255);
}

class Pixels {
public:
    explicit Pixels(QImage& img) : bits_(img.bits()), linha_(img.bytesPerLine()), w_(img.width()), h_(img.height()) {}
    int w() const { return w_; }
    int h() const { return h_; }

    // Columns [x0, x1) by rows [y0, y1), clipped; `cor` with its alpha laid over.
    void retangulo(int x0, int y0, int x1, int y1, QRgb cor) {
        x0 = std::max(x0, 0);
        y0 = std::max(y0, 0);
        x1 = std::min(x1, w_);
        y1 = std::min(y1, h_);
        const int alfa = qAlpha(cor);
        for (int y = y0; y < y1; ++y) {
            auto* p = reinterpret_cast<QRgb*>(bits_ + static_cast<std::ptrdiff_t>(y) * linha_);
            for (int x = x0; x < x1; ++x)
                p[x] = alfa == 255 ? cor : sobre(p[x], cor, alfa);
        }
    }
    // One opaque column [y0, y1).
    void coluna(int x, int y0, int y1, QRgb cor) {
        if (x < 0 || x >= w_) return;
        y0 = std::max(y0, 0);
        y1 = std::min(y1, h_);
        uchar* p = bits_ + static_cast<std::ptrdiff_t>(y0) * linha_ + static_cast<std::ptrdiff_t>(x) * 4;
        for (int y = y0; y < y1; ++y, p += linha_)
            *reinterpret_cast<QRgb*>(p) = cor;
    }

private:
    uchar* bits_;
    qsizetype linha_;
    int w_;
    int h_;
};

int px(double v) {
    return static_cast<int>(std::lround(v));
}

}  // namespace

double DesenhoDaOnda::xDaBatida(int k, double w, const QuadroDaOnda& q) {
    const double batida = 60 / q.bpm;
    return w / 2 + ((q.primeiroMs / 1000 + k * batida - q.s) / q.janelaS) * w;
}

const DesenhoDaOnda::Texto& DesenhoDaOnda::texto(const QString& t, int tamanho, int peso, QColor cor, double r) {
    const QString chave = t + QLatin1Char('|') + QString::number(tamanho) + QLatin1Char('|') + QString::number(peso) +
                          QLatin1Char('|') + cor.name() + QLatin1Char('|') + QString::number(r);
    const auto it = textos_.find(chave);
    if (it != textos_.end()) return it->second;
    if (textos_.size() >= kTextosGuardados) textos_.clear();
    QFont f(QStringLiteral("system-ui"));
    f.setPixelSize(std::max(1, px(tamanho * r)));
    f.setWeight(static_cast<QFont::Weight>(peso));
    const QFontMetrics m(f);
    Texto novo{QImage(std::max(1, m.horizontalAdvance(t) + 2), m.height(), QImage::Format_ARGB32_Premultiplied),
               m.ascent()};
    novo.img.fill(Qt::transparent);
    {
        QPainter p(&novo.img);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.setFont(f);
        p.setPen(cor);
        p.drawText(QPointF(0, m.ascent()), t);
    }
    return textos_.emplace(chave, std::move(novo)).first->second;
}

void DesenhoDaOnda::desenhar(QImage& img, double r, const QuadroDaOnda& q) {
    img.fill(kFundo);
    Pixels px_(img);
    const double w = px_.w();
    const double h = px_.h();
    const double H = h * kParteDeCima;

    if (!q.ondas || q.ondas->cor.empty()) {
        const Texto& t = texto(q.temRegistro ? QStringLiteral("analisando...") : QStringLiteral("sem faixa"), 12,
                               QFont::Normal, QColor::fromRgba(kTextoApagado), r);
        QPainter p(&img);
        p.drawImage(QPointF(12 * r, (h - t.img.height()) / 2), t.img);
        return;
    }

    // Detail: one point per column, the window across, the playhead in the middle.
    const auto& cor = q.ondas->cor;
    const auto pontos = static_cast<long long>(cor.size());
    const double meio = H / 2;
    for (int x = 0; x < px_.w(); ++x) {
        const double t = q.s + ((x - w / 2) / w) * q.janelaS;
        const auto p = static_cast<long long>(std::floor(t * kPontosPorS));
        if (p < 0 || p >= pontos) continue;
        const auto& c = cor[static_cast<std::size_t>(p)];
        const double a = (c[3] / 31.0) * H * 0.5;
        QRgb rgb = qRgb(40 + 30 * c[0], 40 + 30 * c[1], 60 + 28 * c[2]);
        if (x < w / 2) rgb = sobre(kFundo, rgb, 140);  // already played: 55 %
        px_.coluna(x, px(meio - a), px(meio + a), rgb);
    }

    // Beat grid from the record's tempo and first beat.
    if (q.bpm > 0) {
        const double batida = 60 / q.bpm;
        const double t0 = q.primeiroMs / 1000;
        const auto k0 = static_cast<int>(std::ceil((q.s - q.janelaS / 2 - t0) / batida));
        const auto k1 = static_cast<int>(std::floor((q.s + q.janelaS / 2 - t0) / batida));
        // Bars count from bar 1, which may lie a few beats after the grid's first line.
        const auto kCompasso = static_cast<int>(std::lround((q.compassoMs - q.primeiroMs) / 1000 / batida));
        for (int k = k0; k <= k1; ++k) {
            const int x = static_cast<int>(std::floor(xDaBatida(k, w, q)));
            if (((k - kCompasso) % 4 + 4) % 4 == 0) {
                px_.retangulo(x, px(10 * r), x + 2, px(H), kLinhaDoCompasso);
                px_.retangulo(x, 0, x + 2, px(10 * r), kTickForte);
            } else {
                px_.retangulo(x, 0, x + 1, px(6 * r), kTickFraco);
                px_.retangulo(x, px(H - 6 * r), x + 1, px(H), kTickFraco);
            }
        }
    }

    // Hot cues in their slots' colours.
    for (std::size_t i = 0; i < q.cues.size(); ++i) {
        if (!q.cues[i]) continue;
        const double x = w / 2 + ((*q.cues[i] - q.s) / q.janelaS) * w;
        if (x < 0 || x > w) continue;
        const int xi = static_cast<int>(std::floor(x));
        px_.retangulo(xi, 0, xi + 2, px(H), kCoresDosCues[i % 4]);
    }

    // Playhead.
    const int centro = static_cast<int>(std::floor(w / 2)) - 1;
    px_.retangulo(centro, 0, centro + 2, px(H), kBranco);

    // Overview: the whole track, the played part in grey.
    const auto& alturas = q.ondas->prev400.h;
    const double y0 = H + 4 * r;
    const double fundo = h - 2 * r;
    const double V = fundo - y0;
    const double tocado = q.duracao > 0 ? q.s / q.duracao : 0;
    const QRgb corDoDeck = q.cor.rgb();
    if (!alturas.empty() && V > 0) {
        const auto n = static_cast<double>(alturas.size());
        for (int x = 0; x < px_.w(); ++x) {
            const auto i = static_cast<std::size_t>(std::min(n - 1, std::floor((x / w) * n)));
            const double alto = (alturas[i] / 31.0) * V;
            px_.coluna(x, px(fundo - alto), px(fundo), x / w < tocado ? kTocado : corDoDeck);
        }
        const int xo = static_cast<int>(std::floor(tocado * w));
        px_.retangulo(xo, px(y0), xo + 2, px(fundo), kBranco);
    }

    // Label, top left, in the deck's colour.
    const Texto& rotulo = texto(q.rotulo, 11, QFont::DemiBold, q.cor, r);
    QPainter p(&img);
    p.drawImage(QPointF(8 * r, 14 * r - rotulo.ascent), rotulo.img);  // its baseline at 14·r
}

}  // namespace zunda::app
