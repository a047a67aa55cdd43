#include "app/cabine/FundoDJM900.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cmath>

#include "app/cabine/Desenho.h"
#include "app/cabine/PartesDJM900.h"
#include "devices/DJM900.h"
#include "devices/DesenhoDJM900.h"

namespace zunda::app {

namespace djm = devices::djm;
using devices::Aparencia;
using devices::Elemento;

namespace {

const QColor kSulco("#070809");
const QColor kRealce("#34363b");

void pintarGabinete(QPainter& p) {
    const QRectF corpo(0, 0, djm::kLargura, djm::kAltura);
    QPainterPath forma;
    forma.addRoundedRect(corpo, djm::kCorpoRaio, djm::kCorpoRaio);
    QLinearGradient g(0, 0, 0, djm::kAltura);
    g.setColorAt(0, corDe(djm::kCorpoTopo));
    g.setColorAt(1, corDe(djm::kCorpoBase));
    p.fillPath(forma, g);
    // A faint highlight at the upper left.
    QRadialGradient luz(QPointF(40, 30), 170);
    luz.setColorAt(0, QColor(255, 255, 255, 16));
    luz.setColorAt(1, QColor(255, 255, 255, 0));
    p.fillPath(forma, luz);
    p.save();
    p.setClipPath(forma);
    p.fillRect(QRectF(0, djm::kFaixaFrontalY, djm::kLargura, djm::kAltura - djm::kFaixaFrontalY),
               corDe(djm::kCorpoFaixaFrontal));
    p.restore();
    p.setPen(QPen(corDe(djm::kCorpoBorda), 0.6));
    p.setBrush(Qt::NoBrush);
    p.drawPath(forma);
}

// An engraved line: a dark groove with a lit edge beside it.
void sulco(QPainter& p, QPointF a, QPointF b, double largura) {
    const QPointF lado = a.x() == b.x() ? QPointF(largura * 0.6, 0) : QPointF(0, largura * 0.6);
    p.setPen(QPen(kRealce, largura * 0.5));
    p.drawLine(a + lado, b + lado);
    p.setPen(QPen(kSulco, largura));
    p.drawLine(a, b);
}

void pintarDivisores(QPainter& p) {
    for (double x : djm::kDivisoresX)
        sulco(p, {x, djm::kDivisoresY0}, {x, djm::kDivisoresY1}, 0.6);
    sulco(p, {djm::kDivisorFxX, djm::kDivisoresY0}, {djm::kDivisorFxX, djm::kDivisorFxY1}, 0.6);
    for (double x : djm::kDivisoresCanaisX)
        sulco(p, {x, djm::kDivisoresCanaisY0}, {x, djm::kDivisoresCanaisY1}, 0.35);
}

void pintarPortas(QPainter& p) {
    // USB: a socket in a dark frame; the headphone jack at the front.
    const QRectF usb = qr(djm::kPortaUsb);
    p.setPen(QPen(QColor("#3a3c41"), 0.3));
    p.setBrush(QColor("#0b0c0d"));
    p.drawRoundedRect(usb, 1.5, 1.5);
    p.setBrush(QColor("#1e2023"));
    p.drawRect(QRectF(usb.center().x() - 4.5, usb.center().y() - 1.6, 9, 3.2));
    p.setBrush(QColor("#9aa0a7"));
    p.setPen(Qt::NoPen);
    p.drawRect(QRectF(usb.center().x() - 3.6, usb.center().y() - 0.4, 7.2, 1.2));
    const QPointF fone(33, 353);
    p.setBrush(QColor("#8d9299"));
    p.drawEllipse(fone, 4, 4);
    p.setBrush(QColor("#2a2b2e"));
    p.drawEllipse(fone, 3, 3);
    p.setBrush(Qt::black);
    p.drawEllipse(fone, 1.6, 1.6);
}

void pintarPlacas(QPainter& p, const devices::DJM900& m) {
    p.setPen(QPen(QColor("#2f3135"), 0.3));
    p.setBrush(corDe(djm::kCorPlacaFx));
    p.drawRoundedRect(qr(djm::kPlacaFx), 2, 2);
    const Aparencia beat = m.aparenciaDe("beatfx", Elemento::serigrafia);
    QColor placa = corDe(djm::kCorPlacaSelect);
    placa.setAlphaF(static_cast<float>(beat.opacidade));
    p.setPen(Qt::NoPen);
    p.setBrush(placa);
    p.drawRoundedRect(qr(djm::kPlacaSelect), 0.8, 0.8);

    // The BEAT FX screen: a black frame and its background (darker without
    // power, at half when the screen is closed).
    const Aparencia tela = m.aparenciaDe("fxtela", Elemento::telaFx);
    p.setBrush(corDe(djm::kMolduraDaTela));
    p.drawRoundedRect(qr(djm::kTelaFx).adjusted(-1.2, -1.2, 1.2, 1.2), 1.2, 1.2);
    QColor fundo = corDe(m.ligado() ? djm::kFundoDaTela : djm::kFundoTelaSemEnergia);
    fundo.setAlphaF(static_cast<float>(tela.fundoOpacidade));
    p.setBrush(fundo);
    p.drawRect(qr(djm::kTelaFx));
}

void pintarMolduras(QPainter& p, const devices::DJM900& m) {
    const Aparencia a = m.aparenciaDe("medidor", Elemento::medidor);
    QColor preto(0, 0, 0);
    preto.setAlphaF(static_cast<float>(a.opacidade));
    p.setPen(Qt::NoPen);
    p.setBrush(preto);
    for (double x : djm::kMedidorX)
        p.drawRoundedRect(qr(djm::molduraDoMedidor(x)), 0.5, 0.5);
    for (double x : djm::kMedidorMasterX)
        p.drawRoundedRect(qr(djm::molduraDoMedidor(x)), 0.5, 0.5);
}

void pintarSerigrafia(QPainter& p, const devices::DJM900& m) {
    for (const djm::TextoSerig& t : djm::SERIG()) {
        const double opacidade = t.dono.empty() ? 1 : m.aparenciaDe(t.dono, Elemento::serigrafia).opacidade;
        const bool logo = t.texto == "ZUNDA SCHOOL";
        const bool modelo = t.texto == "DJM-900NXS2";
        const bool naPlaca = djm::kPlacaSelect.contem({t.x, t.y});
        QColor tom = corDe(modelo ? djm::kCorModelo : djm::kCorSerigrafia);
        if (naPlaca) tom = QColor("#141518");
        tom.setAlphaF(static_cast<float>(opacidade));
        EstiloDoTexto letra{.negrito = t.negrito || naPlaca, .leve = logo, .largura = logo || modelo ? 1 : 0.9};
        if (logo) letra.espaco = 0.32;
        // Section names and channel numbers grow a little when drawn small; the logo keeps its size.
        const double tamanho = logo || modelo ? t.tamanho : tamanhoLegivel(p, t.tamanho, 1.5);
        textoAlinhado(p, {t.x, t.y}, QString::fromStdString(t.texto), fonteDoMixer(tamanho, letra), tom,
                      alinhamentoDe(t.ancora));
    }
}

// The curves the switches choose, pictured small: the channel fader's rise
// (slow, normal, fast) and the crossfader's two sides (linear, constant
// power, cut at the ends).
void pintarIcones(QPainter& p, const devices::DJM900& m) {
    constexpr double kLargura = 3.4, kAltura = 2.6;
    for (const djm::IconeDeCurva& i : djm::ICONES_DE_CURVA()) {
        QColor tom = corDe(djm::kCorSerigrafia);
        tom.setAlphaF(static_cast<float>(m.aparenciaDe(i.dono, Elemento::serigrafia).opacidade));
        p.setPen(QPen(tom, 0.26, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        const double x0 = i.centro.x - kLargura / 2, y1 = i.centro.y + kAltura / 2;
        const auto em = [&](double u, double v) { return QPointF(x0 + u * kLargura, y1 - v * kAltura); };
        const auto curva = [&](auto f) {
            QPainterPath c(em(0, f(0.0)));
            for (int k = 1; k <= 12; ++k)
                c.lineTo(em(k / 12.0, f(k / 12.0)));
            p.drawPath(c);
        };
        if (i.dono == "curvafader") {
            if (i.curva == 0) curva([](double v) { return std::pow(v, 2.6); });
            if (i.curva == 1) curva([](double v) { return std::pow(v, 1.6); });
            if (i.curva == 2) curva([](double v) { return 1 - std::pow(1 - v, 5); });
        } else if (i.curva == 0) {
            curva([](double x) { return 1 - x; });
            curva([](double x) { return x; });
        } else if (i.curva == 1) {
            curva([](double x) { return std::cos(x * 1.5707963); });
            curva([](double x) { return std::sin(x * 1.5707963); });
        } else {
            curva([](double x) { return x < 0.85 ? 1.0 : (1 - x) / 0.15; });
            curva([](double x) { return x > 0.15 ? 1.0 : x / 0.15; });
        }
    }
}

void pintarControles(QPainter& p, const devices::DJM900& m) {
    for (const djm::Entrada& e : djm::REGISTRO()) {
        // The steady look: pulses and presses are the moving layer's work.
        LookDoControle look;
        if (m.fases().fechado(e.id)) look = LookDoControle::de(m.aparenciaDe(e.id));
        pintarCorpo(p, e, look);
        pintarSerigrafiaDe(p, e, m.aparenciaDe(e.id, Elemento::serigrafia).opacidade);
    }
}

}  // namespace

void pintarFundoDoTopo(QPainter& p, const devices::DJM900& m) {
    pintarGabinete(p);
    pintarDivisores(p);
    pintarPortas(p);
    pintarPlacas(p, m);
    pintarMolduras(p, m);
    pintarSerigrafia(p, m);
    pintarIcones(p, m);
    pintarControles(p, m);
}

}  // namespace zunda::app
