#include "app/cabine/DesenhoDaTelaNXS2.h"

#include <QPainter>
#include <QString>

#include "devices/AspectoNXS2.h"
#include "devices/TabelasNXS2.h"

namespace zunda::app {

namespace {

namespace nx = devices::nxs2;
namespace tl = devices::nxs2::tela;
using devices::Caixa;

QString q(const std::string& s) {
    return QString::fromStdString(s);
}

Letra letra(double fracaoDaLargura, bool mono = false, int peso = QFont::DemiBold) {
    return {fracaoDaLargura * nx::LARGURA, peso, mono, 0};
}

// Draws `texto` several times around its place at low opacity: a cheap blur.
void textoBorrado(QPainter& p, QPointF inicio, const QString& texto, const QFont& f, QColor c, double raio) {
    c.setAlphaF(c.alphaF() * 0.22f);
    for (double dx : {-raio, -raio / 2, 0.0, raio / 2, raio})
        for (double dy : {-raio / 2, 0.0, raio / 2})
            textoAEsquerda(p, inicio + QPointF(dx, dy), texto, f, c);
}

void desenharOnda(QPainter& p, const devices::Onda& onda, const QRectF& faixa, bool coberto, const Tinta& t) {
    const QTransform antes = p.transform();
    // The 700 × 170 canvas stretched over the band.
    p.setTransform(QTransform::fromScale(faixa.width() / devices::kOndaLargura, faixa.height() / devices::kOndaAltura) *
                   QTransform::fromTranslate(faixa.left(), faixa.top()) * antes);
    const double meio = devices::kOndaAltura / 2.0;
    const double brilho = coberto ? tl::COBERTO_BRILHO : 1;
    QColor tocada = t(tl::ONDA, tl::ONDA_TOCADA);
    QColor aTocar = t(tl::ONDA, tl::ONDA_A_TOCAR);
    if (coberto) {
        tocada = tocada.darker(static_cast<int>(100 / brilho));
        aTocar = aTocar.darker(static_cast<int>(100 / brilho));
    }
    // Under the tape the bars are spread sideways at low opacity: blurred.
    const double borrao = coberto ? tl::COBERTO_BORRAO_ONDA : 0;
    const int passadas = coberto ? 3 : 1;
    if (coberto) {
        tocada.setAlphaF(tocada.alphaF() / 2);
        aTocar.setAlphaF(aTocar.alphaF() / 2);
    }
    for (int k = 0; k < passadas; ++k) {
        const double dx = passadas == 1 ? 0 : (k - 1) * borrao;
        for (const devices::BarraDaOnda& b : onda.barras)
            p.fillRect(QRectF(b.x + dx, meio - b.altura / 2, 2, b.altura), b.tocada ? tocada : aTocar);
    }
    const QColor linha = t("#ffffff", devices::nxs2::tela::BATIDA_OPACIDADE * brilho);
    for (const devices::LinhaDeBatida& l : onda.linhas) {
        if (l.compasso) {
            p.fillRect(QRectF(l.x - 1, 0, 2, devices::kOndaAltura), linha);
        } else {
            p.fillRect(QRectF(l.x - 0.5, 0, 1, tl::BATIDA_CURTA), linha);
        }
    }
    p.fillRect(QRectF(devices::kOndaCabecote, 0, 2, devices::kOndaAltura), t(tl::BRANCO, brilho));
    p.setTransform(antes);
}

void desenharFita(QPainter& p, const QRectF& faixa, const Tinta& t) {
    const double w = faixa.width() * (tl::FITA_ATE - tl::FITA_DE);
    const double tamanho = devices::kTelaFitaTexto * nx::LARGURA;
    const double h = tamanho * 2;
    const QTransform antes = p.transform();
    p.setTransform(QTransform().rotate(tl::FITA_GRAUS) *
                   QTransform::fromTranslate(faixa.center().x(), faixa.center().y()) * antes);
    const QRectF fita(-w / 2, -h / 2, w, h);
    p.fillRect(fita.translated(3, 5), QColor(0, 0, 0, 90));  // a soft shadow
    p.fillRect(fita, t(tl::FITA));
    textoCentrado(p, QPointF(0, 0), QString::fromUtf8(devices::kTextoDaFita),
                  fonte({tamanho, QFont::Bold, false, tl::FITA_ESPACAMENTO_EM}), t(tl::FITA_TEXTO));
    p.setTransform(antes);
}

}  // namespace

void desenharTelaNXS2(QPainter& p, const devices::TelaNXS2& tela, const Tinta& t) {
    const devices::LayoutDaTela l = devices::layoutDaTela();
    const QRectF lcd = qr(nx::LCD);
    p.fillRect(lcd, t(tl::FUNDO));

    // Top line: the time on the right, the title cut to what is left.
    const QRectF topo = qr(l.topo);
    const QFont fTempo = fonte(letra(devices::kTelaTempo, true, QFont::Normal));
    const QFont fTitulo = fonte(letra(devices::kTelaTexto));
    const QString tempo = q(tela.tempo);
    textoADireita(p, QPointF(topo.right(), topo.center().y()), tempo, fTempo, t(tl::BRANCO));
    const double livre = topo.width() - larguraDoTexto(tempo, fTempo) - devices::kTelaEspaco * nx::LARGURA * 2;
    if (livre > 0 && !tela.titulo.empty()) {
        const QString titulo = textoCortado(q(tela.titulo), fTitulo, livre);
        textoAEsquerda(p, QPointF(topo.left(), topo.center().y()), titulo, fTitulo, t(tl::BRANCO));
    }

    // Middle band: the waveform, and the tape over it when covered.
    const QRectF faixa = qr(l.faixa);
    p.fillRect(faixa, t(tl::FAIXA));
    p.fillRect(QRectF(faixa.left(), faixa.top() - 1, faixa.width(), 1), t(tl::FAIXA_LINHA));
    p.fillRect(QRectF(faixa.left(), faixa.bottom(), faixa.width(), 1), t(tl::FAIXA_LINHA));
    desenharOnda(p, tela.onda, faixa, tela.coberto, t);
    if (tela.coberto) desenharFita(p, faixa, t);

    // Bottom line: BPM on the left, TEMPO in the middle, range and MT on the right.
    const QRectF rodape = qr(l.rodape);
    const double y = rodape.center().y();
    const double espaco = devices::kTelaEspaco * nx::LARGURA;
    const QFont fPequena = fonte(letra(devices::kTelaRodape));
    const QFont fBpm = fonte(letra(devices::kTelaBpm, true, QFont::Normal));
    const QFont fPct = fonte(letra(devices::kTelaTexto, true, QFont::Normal));
    const QString bpm = q(tela.bpm);
    double x = rodape.left();
    if (tela.coberto) {
        textoBorrado(p, {x, y}, bpm, fBpm, t(tl::BRANCO), tl::COBERTO_BORRAO_BPM);
    } else {
        textoAEsquerda(p, {x, y}, bpm, fBpm, t(tl::BRANCO));
    }
    x += larguraDoTexto(bpm, fBpm) + espaco;
    textoAEsquerda(p, {x, y}, QStringLiteral("BPM"), fPequena, t(tl::RODAPE));

    x = rodape.left() + rodape.width() * 0.36;
    textoAEsquerda(p, {x, y}, QStringLiteral("TEMPO"), fPequena, t(tl::RODAPE));
    x += larguraDoTexto(QStringLiteral("TEMPO"), fPequena) + espaco;
    const QString pct = q(tela.tempoPct);
    textoAEsquerda(p, {x, y}, pct, fPct, t(tl::TEMPO_PCT));
    x += larguraDoTexto(pct, fPct) + espaco / 2;
    textoAEsquerda(p, {x, y}, QStringLiteral("%"), fPequena, t(tl::RODAPE));

    const QString mt = QStringLiteral("MT");
    const double xMt = rodape.right() - larguraDoTexto(mt, fPequena);
    textoAEsquerda(p, {xMt, y}, mt, fPequena, t(tela.mt ? tl::MT_ACESO : tl::MT_APAGADO));
    const QString range = q(tela.range);
    const double wRange = larguraDoTexto(range, fPequena) + 2 * espaco;
    const QRectF caixa(xMt - 2 * espaco - wRange, y - devices::kTelaRodape * nx::LARGURA * 0.75, wRange,
                       devices::kTelaRodape * nx::LARGURA * 1.5);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(t(tl::RANGE_CAIXA), 1.2));
    p.drawRect(caixa);
    textoCentrado(p, caixa.center(), range, fPequena, t(tl::RODAPE));
}

}  // namespace zunda::app
