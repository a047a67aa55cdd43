#include "app/cabine/DesenhoDaTelaNXS2.h"

#include <QPaintDevice>
#include <QPainter>
#include <QString>
#include <cmath>

#include "devices/AspectoNXS2.h"
#include "devices/TabelasNXS2.h"

namespace zunda::app {

namespace {

namespace nx = devices::nxs2;
namespace tl = devices::nxs2::tela;

QString q(const std::string& s) {
    return QString::fromStdString(s);
}

Letra letra(double fracaoDaLargura, bool mono = false, int peso = QFont::DemiBold) {
    return {fracaoDaLargura * nx::kLargura, peso, mono, 0};
}

QFont fonteDoTempo() {
    return fonte(letra(devices::kTelaTempo, true, QFont::Normal));
}

// The playing time's field on the right of the top line, wide enough for "-00:00.0".
QRectF campoDoTempo(const QRectF& topo) {
    const double w = larguraDoTexto(QStringLiteral("-00:00.0"), fonteDoTempo()) + 4;
    return {topo.right() - w, topo.top(), w, topo.height()};
}

// Draws `texto` several times around its place at low opacity: a cheap blur.
void textoBorrado(QPainter& p, QPointF inicio, const QString& texto, const QFont& f, QColor c, double raio) {
    c.setAlphaF(c.alphaF() * 0.22f);
    for (double dx : {-raio, -raio / 2, 0.0, raio / 2, raio})
        for (double dy : {-raio / 2, 0.0, raio / 2})
            textoAEsquerda(p, inicio + QPointF(dx, dy), texto, f, c);
}

// Everything but the time and the waveform: background, band, title, footer.
void desenharBase(QPainter& p, const devices::TelaNXS2& tela, const devices::LayoutDaTela& l, const Tinta& t) {
    p.fillRect(qr(nx::LCD), t(tl::kFundo));
    const QRectF topo = qr(l.topo);
    const double espaco = devices::kTelaEspaco * nx::kLargura;
    const QFont fTitulo = fonte(letra(devices::kTelaTexto));
    const double livre = topo.width() - campoDoTempo(topo).width() - espaco;
    if (livre > 0 && !tela.titulo.empty())
        textoAEsquerda(p, QPointF(topo.left(), topo.center().y()), textoCortado(q(tela.titulo), fTitulo, livre),
                       fTitulo, t(tl::kBranco));

    const QRectF faixa = qr(l.faixa);
    p.fillRect(faixa, t(tl::kFaixa));
    p.fillRect(QRectF(faixa.left(), faixa.top() - 1, faixa.width(), 1), t(tl::kFaixaLinha));
    p.fillRect(QRectF(faixa.left(), faixa.bottom(), faixa.width(), 1), t(tl::kFaixaLinha));

    // BPM on the left, TEMPO in the middle, range and MT on the right.
    const QRectF rodape = qr(l.rodape);
    const double y = rodape.center().y();
    const QFont fPequena = fonte(letra(devices::kTelaRodape));
    const QFont fBpm = fonte(letra(devices::kTelaBpm, true, QFont::Normal));
    const QFont fPct = fonte(letra(devices::kTelaTexto, true, QFont::Normal));
    const QString bpm = q(tela.bpm);
    double x = rodape.left();
    if (tela.coberto) {
        textoBorrado(p, {x, y}, bpm, fBpm, t(tl::kBranco), tl::kCobertoBorraoBpm);
    } else {
        textoAEsquerda(p, {x, y}, bpm, fBpm, t(tl::kBranco));
    }
    x += larguraDoTexto(bpm, fBpm) + espaco;
    textoAEsquerda(p, {x, y}, QStringLiteral("BPM"), fPequena, t(tl::kRodape));

    x = rodape.left() + rodape.width() * 0.36;
    textoAEsquerda(p, {x, y}, QStringLiteral("TEMPO"), fPequena, t(tl::kRodape));
    x += larguraDoTexto(QStringLiteral("TEMPO"), fPequena) + espaco;
    const QString pct = q(tela.tempoPct);
    textoAEsquerda(p, {x, y}, pct, fPct, t(tl::kTempoPct));
    x += larguraDoTexto(pct, fPct) + espaco / 2;
    textoAEsquerda(p, {x, y}, QStringLiteral("%"), fPequena, t(tl::kRodape));

    const QString mt = QStringLiteral("MT");
    const double xMt = rodape.right() - larguraDoTexto(mt, fPequena);
    textoAEsquerda(p, {xMt, y}, mt, fPequena, t(tela.mt ? tl::kMtAceso : tl::kMtApagado));
    const QString range = q(tela.range);
    const double wRange = larguraDoTexto(range, fPequena) + 2 * espaco;
    const QRectF caixa(xMt - 2 * espaco - wRange, y - devices::kTelaRodape * nx::kLargura * 0.75, wRange,
                       devices::kTelaRodape * nx::kLargura * 1.5);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(t(tl::kRangeCaixa), 1.2));
    p.drawRect(caixa);
    textoCentrado(p, caixa.center(), range, fPequena, t(tl::kRodape));
}

// The waveform canvas (700 × 170) laid over the band's device pixels.
void desenharOnda(QPainter& p, const devices::Onda& onda, const QRectF& faixa, bool coberto, const Tinta& t,
                  QImage& pixels) {
    const qreal dpr = p.device()->devicePixelRatioF();
    const QRectF r = p.transform().mapRect(faixa);
    const QRectF rd(r.topLeft() * dpr, r.size() * dpr);
    const QPoint origem(static_cast<int>(std::floor(rd.left())), static_cast<int>(std::floor(rd.top())));
    const QSize tamanho(static_cast<int>(std::ceil(rd.right())) - origem.x(),
                        static_cast<int>(std::ceil(rd.bottom())) - origem.y());
    if (tamanho.isEmpty()) return;
    if (pixels.size() != tamanho) pixels = QImage(tamanho, QImage::Format_ARGB32_Premultiplied);
    pixels.setDevicePixelRatio(1);
    pixels.fill(t(tl::kFaixa));
    const double sx = rd.width() / devices::kOndaLargura;
    const double sy = rd.height() / devices::kOndaAltura;
    const double x0 = rd.left() - origem.x();
    const double y0 = rd.top() - origem.y();
    auto ret = [&](double x, double y, double w, double h) { return QRectF(x0 + x * sx, y0 + y * sy, w * sx, h * sy); };

    const double brilho = coberto ? tl::kCobertoBrilho : 1;
    const devices::Aparencia escurecida{brilho, 1, 1};
    auto tom = [&](std::string_view hex, double alfa) { return filtrar(t(hex, alfa), escurecida); };
    const double meio = devices::kOndaAltura / 2.0;
    // Under the tape the bars are spread sideways at lower opacity: blurred.
    const int passadas = coberto ? 3 : 1;
    const double fracao = coberto ? 0.5 : 1;
    const QColor tocada = tom(tl::kOnda, tl::kOndaTocada * fracao);
    const QColor aTocar = tom(tl::kOnda, tl::kOndaATocar * fracao);
    for (int k = 0; k < passadas; ++k) {
        const double dx = passadas == 1 ? 0 : (k - 1) * tl::kCobertoBorraoOnda;
        for (const devices::BarraDaOnda& b : onda.barras)
            somarRetangulo(pixels, ret(b.x + dx, meio - b.altura / 2, 2, b.altura), b.tocada ? tocada : aTocar);
    }
    const QColor linha = tom("#ffffff", tl::kBatidaOpacidade);
    for (const devices::LinhaDeBatida& l : onda.linhas) {
        if (l.compasso) {
            somarRetangulo(pixels, ret(l.x - 1, 0, 2, devices::kOndaAltura), linha);
        } else {
            somarRetangulo(pixels, ret(l.x - 0.5, 0, 1, tl::kBatidaCurta), linha);
        }
    }
    somarRetangulo(pixels, ret(devices::kOndaCabecote, 0, 2, devices::kOndaAltura), tom(tl::kBranco, 1));
    // Whole device pixels: the picture lands exactly on the band.
    pixels.setDevicePixelRatio(dpr);
    const QTransform antes = p.transform();
    p.resetTransform();
    p.drawImage(QPointF(origem.x() / dpr, origem.y() / dpr), pixels);
    p.setTransform(antes);
}

void desenharFita(QPainter& p, const QRectF& faixa, const Tinta& t) {
    const double w = faixa.width() * (tl::kFitaAte - tl::kFitaDe);
    const double tamanho = devices::kTelaFitaTexto * nx::kLargura;
    const double h = tamanho * 2;
    const QTransform antes = p.transform();
    p.setTransform(QTransform().rotate(tl::kFitaGraus) *
                   QTransform::fromTranslate(faixa.center().x(), faixa.center().y()) * antes);
    const QRectF fita(-w / 2, -h / 2, w, h);
    p.fillRect(fita.translated(3, 5), QColor(0, 0, 0, 90));  // a soft shadow
    p.fillRect(fita, t(tl::kFita));
    textoCentrado(p, QPointF(0, 0), QString::fromUtf8(devices::kTextoDaFita),
                  fonte({tamanho, QFont::Bold, false, tl::kFitaEspacamentoEm}), t(tl::kFitaTexto));
    p.setTransform(antes);
}

}  // namespace

void desenharTelaNXS2(QPainter& p, const devices::TelaNXS2& tela, const Tinta& t, Sprites& sprites, QImage& pixels) {
    const devices::LayoutDaTela l = devices::layoutDaTela();
    const std::string tinta = t.chave();
    sprites.desenhar(p,
                     "tela|" + tela.titulo + "|" + tela.bpm + "|" + tela.tempoPct + "|" + tela.range + "|" +
                         (tela.mt ? "mt" : "") + "|" + (tela.coberto ? "fita" : "") + "|" + tinta,
                     qr(nx::LCD), [&](QPainter& pintor) { desenharBase(pintor, tela, l, t); });
    const QRectF faixa = qr(l.faixa);
    desenharOnda(p, tela.onda, faixa, tela.coberto, t, pixels);
    if (tela.coberto)
        sprites.desenhar(p, "fita|" + tinta, faixa.adjusted(0, -faixa.height() * 0.25, 0, faixa.height() * 0.25),
                         [&](QPainter& pintor) { desenharFita(pintor, faixa, t); });
    const QRectF topo = qr(l.topo);
    const QRectF campo = campoDoTempo(topo);
    sprites.desenhar(p, "tempo|" + tela.tempo + "|" + tinta, campo, [&](QPainter& pintor) {
        textoADireita(pintor, QPointF(campo.right() - 2, campo.center().y()), q(tela.tempo), fonteDoTempo(),
                      t(tl::kBranco));
    });
}

}  // namespace zunda::app
