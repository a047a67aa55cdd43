#include "app/cabine/DesenhoDoJogNXS2.h"

#include <QLineF>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QString>
#include <QVarLengthArray>
#include <cmath>
#include <numbers>

#include "app/cabine/DesenhoNXS2.h"
#include "devices/AspectoNXS2.h"
#include "devices/TabelasNXS2.h"

namespace zunda::app {

namespace {

namespace nx = devices::nxs2;
namespace jg = devices::nxs2::jog;
constexpr double kPi = std::numbers::pi;

QPointF centro() {
    return qp(nx::JOG.centro());
}

// A point at `raio` along the direction `a` radians clockwise from twelve o'clock.
QPointF em(double raio, double a) {
    return centro() + QPointF(raio * std::sin(a), -raio * std::cos(a));
}

void anel(QPainter& p, double raio, double largura, const QColor& c) {
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(c, largura));
    p.drawEllipse(centro(), raio, raio);
}

// A radial line from `de` to `ate` units at angle `a`.
QLineF raio(double de, double ate, double a) {
    return {em(de, a), em(ate, a)};
}

// A slice of the ring between `dentro` and `fora`, `meio` ± `abertura` radians.
QPolygonF fatia(double dentro, double fora, double meio, double abertura) {
    constexpr int kPassos = 6;
    QPolygonF poli;
    for (int i = 0; i <= kPassos; ++i)
        poli << em(fora, meio - abertura + 2 * abertura * i / kPassos);
    for (int i = kPassos; i >= 0; --i)
        poli << em(dentro, meio - abertura + 2 * abertura * i / kPassos);
    return poli;
}

// The two faint specular wedges on the top plate, peaking at their middle, as
// nested slices of the ring between the centre screen and the plate's edge.
void reflexos(QPainter& p, double angulo, const Tinta& t) {
    constexpr int kCamadas = 3;
    p.setPen(Qt::NoPen);
    p.setBrush(t("#ffffff", jg::REFLEXO_OPACIDADE / kCamadas));
    for (double meio : {angulo, angulo + kPi})
        for (int k = 1; k <= kCamadas; ++k)
            p.drawPolygon(fatia(nx::JOG_TELA, jg::PRATO_RAIO, meio, jg::REFLEXO_MEIA_ABERTURA * k / kCamadas));
}

}  // namespace

void desenharJogFixoNXS2(QPainter& p, const Tinta& t) {
    const QPointF c = centro();
    p.setPen(Qt::NoPen);
    p.setBrush(t(jg::DISCO));
    p.drawEllipse(c, nx::JOG.r, nx::JOG.r);
    QRadialGradient borracha(c, jg::BORRACHA_FORA);
    const double de = nx::JOG_BORRACHA / jg::BORRACHA_FORA;
    borracha.setColorAt(0, t(jg::BORRACHA[0]));
    borracha.setColorAt(de, t(jg::BORRACHA[0]));
    borracha.setColorAt((de + 1) / 2, t(jg::BORRACHA[1]));
    borracha.setColorAt(1, t(jg::BORRACHA[2]));
    // Only the rubber's ring: the chrome and the plate cover the rest.
    QPainterPath aro;
    aro.addEllipse(c, jg::BORRACHA_FORA, jg::BORRACHA_FORA);
    aro.addEllipse(c, jg::CROMO_RAIO - 3, jg::CROMO_RAIO - 3);
    p.setBrush(borracha);
    p.drawPath(aro);

    anel(p, jg::CROMO_RAIO, jg::CROMO_LARGURA, t(jg::CROMO));
    QRadialGradient prato(c + QPointF(-0.45, -0.45) * jg::PRATO_RAIO, jg::PRATO_RAIO * 1.6);
    prato.setColorAt(0, t(jg::PRATO[0]));
    prato.setColorAt(0.45, t(jg::PRATO[1]));
    prato.setColorAt(1, t(jg::PRATO[2]));
    p.setPen(Qt::NoPen);
    p.setBrush(prato);
    p.drawEllipse(c, jg::PRATO_RAIO, jg::PRATO_RAIO);
    // Brushed rings are circles: turning does not change them.
    p.setBrush(Qt::NoBrush);
    p.setPen(canetaFina(p, jg::ESCOVADO_LARGURA, t("#ffffff", jg::ESCOVADO_OPACIDADE)));
    for (double r = jg::ESCOVADO_DE; r <= jg::ESCOVADO_ATE; r += jg::ESCOVADO_PASSO)
        p.drawEllipse(c, r, r);

    p.setPen(Qt::NoPen);
    p.setBrush(t(jg::TELA));
    p.drawEllipse(c, nx::JOG_TELA, nx::JOG_TELA);
    anel(p, nx::JOG_TELA - jg::TELA_ARO_LARGURA / 2, jg::TELA_ARO_LARGURA, t(jg::TELA_ARO));
}

void desenharJogNXS2(QPainter& p, const devices::EstadoDoJog& e, const QColor& corDeToque, const Tinta& t,
                     Sprites& sprites) {
    // Grip lines on the rubber, turned with the platter.
    QVarLengthArray<QLineF, jg::RISCOS> riscos;
    for (int i = 0; i < jg::RISCOS; ++i)
        riscos.append(raio(jg::RISCO_DE, jg::RISCO_ATE, e.anguloPrato + 2 * kPi * i / jg::RISCOS));
    p.setPen(canetaFina(p, jg::RISCO_LARGURA, t("#000000", jg::RISCO_OPACIDADE)));
    p.drawLines(riscos.data(), static_cast<int>(riscos.size()));

    if (e.toque == devices::ToqueJog::borda) {
        QColor c = t.filtrada(corDeToque);
        c.setAlphaF(static_cast<float>(c.alphaF() * jg::TOQUE_BORDA_OPACIDADE));
        anel(p, jg::TOQUE_BORDA_RAIO, jg::TOQUE_BORDA_LARGURA, c);
    }
    // So faint that their edges need no antialiasing, which costs more than the rest of the jog.
    p.setRenderHint(QPainter::Antialiasing, false);
    reflexos(p, e.anguloPrato, t);
    p.setRenderHint(QPainter::Antialiasing, true);

    // The position ring: the lit segment, the trail fading behind it, the rest faint.
    QVarLengthArray<QLineF, devices::kSegmentosDoAnel> apagados;
    for (int i = 0; i < devices::kSegmentosDoAnel; ++i) {
        const devices::LookDoSegmento s = devices::segmentoDoAnel(i, e.voltaFracao);
        const QLineF linha = raio(jg::ANEL_DE, jg::ANEL_ATE, 2 * kPi * i / devices::kSegmentosDoAnel);
        if (s.aceso) {
            p.setPen(QPen(t(jg::ANEL_ACESO), s.largura, Qt::SolidLine, Qt::FlatCap));
            p.drawLine(linha);
        } else if (s.opacidade > jg::ANEL_APAGADO_OPACIDADE) {
            p.setPen(canetaFina(p, s.largura, t(jg::ANEL_RASTRO, s.opacidade)));
            p.drawLine(linha);
        } else {
            apagados.append(linha);
        }
    }
    p.setPen(canetaFina(p, 4, t("#ffffff", jg::ANEL_APAGADO_OPACIDADE)));
    p.drawLines(apagados.data(), static_cast<int>(apagados.size()));
    if (e.anguloCue) {
        p.setPen(QPen(t(jg::CUE), jg::CUE_LARGURA, Qt::SolidLine, Qt::FlatCap));
        p.drawLine(raio(jg::ANEL_DE, jg::ANEL_ATE, 2 * kPi * *e.anguloCue));
    }
    if (e.toque == devices::ToqueJog::topo) anel(p, jg::TOQUE_TOPO_RAIO, jg::TOQUE_TOPO_LARGURA, t("#ffffff"));

    // The centre texts change a few times a second at most: one picture each time.
    const QPointF c = centro();
    const double r = jg::ANEL_DE - 2;
    sprites.desenhar(p, "jog|" + e.textoModo + "|" + e.textoEstado + "|" + e.textoTempo + "|" + t.chave(),
                     QRectF(c - QPointF(r, r), c + QPointF(r, r)), [&](QPainter& q) {
                         auto letra = [](const jg::TextoDoJog& x) {
                             return fonte({x.tamanho, x.semiNegrito ? QFont::DemiBold : QFont::Normal, x.mono, 0});
                         };
                         const bool vinyl = e.textoModo == "VINYL";
                         textoCentrado(q, c + QPointF(0, jg::TEXTO_MODO.y), QString::fromStdString(e.textoModo),
                                       letra(jg::TEXTO_MODO), t(vinyl ? jg::MODO_VINYL : jg::MODO_CDJ));
                         const QPointF estado = c + QPointF(0, jg::TEXTO_ESTADO.y);
                         if (e.textoEstado == "CUE") {
                             textoCentrado(q, estado, QStringLiteral("CUE"), letra(jg::TEXTO_ESTADO), t(jg::PARADO));
                         } else {
                             desenharSimbolo(q, estado, e.textoEstado, jg::TEXTO_ESTADO.tamanho, t(jg::TOCANDO));
                         }
                         if (!e.textoTempo.empty())
                             textoCentrado(q, c + QPointF(0, jg::TEXTO_TEMPO.y), QString::fromStdString(e.textoTempo),
                                           letra(jg::TEXTO_TEMPO), t(jg::TEMPO));
                     });
}

}  // namespace zunda::app
