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
    p.setBrush(t("#ffffff", jg::kReflexoOpacidade / kCamadas));
    for (double meio : {angulo, angulo + kPi})
        for (int k = 1; k <= kCamadas; ++k)
            p.drawPolygon(fatia(nx::JOG_TELA, jg::kPratoRaio, meio, jg::kReflexoMeiaAbertura * k / kCamadas));
}

}  // namespace

void desenharJogFixoNXS2(QPainter& p, const Tinta& t) {
    const QPointF c = centro();
    p.setPen(Qt::NoPen);
    p.setBrush(t(jg::kDisco));
    p.drawEllipse(c, nx::JOG.r, nx::JOG.r);
    QRadialGradient borracha(c, jg::kBorrachaFora);
    const double de = nx::JOG_BORRACHA / jg::kBorrachaFora;
    borracha.setColorAt(0, t(jg::kBorracha[0]));
    borracha.setColorAt(de, t(jg::kBorracha[0]));
    borracha.setColorAt((de + 1) / 2, t(jg::kBorracha[1]));
    borracha.setColorAt(1, t(jg::kBorracha[2]));
    // Only the rubber's ring: the chrome and the plate cover the rest.
    QPainterPath aro;
    aro.addEllipse(c, jg::kBorrachaFora, jg::kBorrachaFora);
    aro.addEllipse(c, jg::kCromoRaio - 3, jg::kCromoRaio - 3);
    p.setBrush(borracha);
    p.drawPath(aro);

    anel(p, jg::kCromoRaio, jg::kCromoLargura, t(jg::kCromo));
    QRadialGradient prato(c + QPointF(-0.45, -0.45) * jg::kPratoRaio, jg::kPratoRaio * 1.6);
    prato.setColorAt(0, t(jg::kPrato[0]));
    prato.setColorAt(0.45, t(jg::kPrato[1]));
    prato.setColorAt(1, t(jg::kPrato[2]));
    p.setPen(Qt::NoPen);
    p.setBrush(prato);
    p.drawEllipse(c, jg::kPratoRaio, jg::kPratoRaio);
    // Brushed rings are circles: turning does not change them.
    p.setBrush(Qt::NoBrush);
    p.setPen(canetaFina(p, jg::kEscovadoLargura, t("#ffffff", jg::kEscovadoOpacidade)));
    for (double r = jg::kEscovadoDe; r <= jg::kEscovadoAte; r += jg::kEscovadoPasso)
        p.drawEllipse(c, r, r);

    p.setPen(Qt::NoPen);
    p.setBrush(t(jg::kTela));
    p.drawEllipse(c, nx::JOG_TELA, nx::JOG_TELA);
    anel(p, nx::JOG_TELA - jg::kTelaAroLargura / 2, jg::kTelaAroLargura, t(jg::kTelaAro));
}

void desenharJogNXS2(QPainter& p, const devices::EstadoDoJog& e, const QColor& corDeToque, const Tinta& t,
                     Sprites& sprites) {
    // Grip lines on the rubber, turned with the platter.
    QVarLengthArray<QLineF, jg::kRiscos> riscos;
    for (int i = 0; i < jg::kRiscos; ++i)
        riscos.append(raio(jg::kRiscoDe, jg::kRiscoAte, e.anguloPrato + 2 * kPi * i / jg::kRiscos));
    p.setPen(canetaFina(p, jg::kRiscoLargura, t("#000000", jg::kRiscoOpacidade)));
    p.drawLines(riscos.data(), static_cast<int>(riscos.size()));

    if (e.toque == devices::ToqueJog::borda) {
        QColor c = t.filtrada(corDeToque);
        c.setAlphaF(static_cast<float>(c.alphaF() * jg::kToqueBordaOpacidade));
        anel(p, jg::kToqueBordaRaio, jg::kToqueBordaLargura, c);
    }
    // So faint that their edges need no antialiasing, which costs more than the rest of the jog.
    p.setRenderHint(QPainter::Antialiasing, false);
    reflexos(p, e.anguloPrato, t);
    p.setRenderHint(QPainter::Antialiasing, true);

    // The position ring: the lit segment, the trail fading behind it, the rest faint.
    QVarLengthArray<QLineF, devices::kSegmentosDoAnel> apagados;
    for (int i = 0; i < devices::kSegmentosDoAnel; ++i) {
        const devices::LookDoSegmento s = devices::segmentoDoAnel(i, e.voltaFracao);
        const QLineF linha = raio(jg::kAnelDe, jg::kAnelAte, 2 * kPi * i / devices::kSegmentosDoAnel);
        if (s.aceso) {
            p.setPen(QPen(t(jg::kAnelAceso), s.largura, Qt::SolidLine, Qt::FlatCap));
            p.drawLine(linha);
        } else if (s.opacidade > jg::kAnelApagadoOpacidade) {
            p.setPen(canetaFina(p, s.largura, t(jg::kAnelRastro, s.opacidade)));
            p.drawLine(linha);
        } else {
            apagados.append(linha);
        }
    }
    p.setPen(canetaFina(p, 4, t("#ffffff", jg::kAnelApagadoOpacidade)));
    p.drawLines(apagados.data(), static_cast<int>(apagados.size()));
    if (e.anguloCue) {
        p.setPen(QPen(t(jg::CUE), jg::kCueLargura, Qt::SolidLine, Qt::FlatCap));
        p.drawLine(raio(jg::kAnelDe, jg::kAnelAte, 2 * kPi * *e.anguloCue));
    }
    if (e.toque == devices::ToqueJog::topo) anel(p, jg::kToqueTopoRaio, jg::kToqueTopoLargura, t("#ffffff"));

    // The centre texts change a few times a second at most: one picture each time.
    const QPointF c = centro();
    const double r = jg::kAnelDe - 2;
    sprites.desenhar(p, "jog|" + e.textoModo + "|" + e.textoEstado + "|" + e.textoTempo + "|" + t.chave(),
                     QRectF(c - QPointF(r, r), c + QPointF(r, r)), [&](QPainter& q) {
                         auto letra = [](const jg::TextoDoJog& x) {
                             return fonte({x.tamanho, x.semiNegrito ? QFont::DemiBold : QFont::Normal, x.mono, 0});
                         };
                         const bool vinyl = e.textoModo == "VINYL";
                         textoCentrado(q, c + QPointF(0, jg::kTextoModo.y), QString::fromStdString(e.textoModo),
                                       letra(jg::kTextoModo), t(vinyl ? jg::kModoVinyl : jg::kModoCdj));
                         const QPointF estado = c + QPointF(0, jg::kTextoEstado.y);
                         if (e.textoEstado == "CUE") {
                             textoCentrado(q, estado, QStringLiteral("CUE"), letra(jg::kTextoEstado), t(jg::kParado));
                         } else {
                             desenharSimbolo(q, estado, e.textoEstado, jg::kTextoEstado.tamanho, t(jg::kTocando));
                         }
                         if (!e.textoTempo.empty())
                             textoCentrado(q, c + QPointF(0, jg::kTextoTempo.y), QString::fromStdString(e.textoTempo),
                                           letra(jg::kTextoTempo), t(jg::TEMPO));
                     });
}

}  // namespace zunda::app
