#include "app/cabine/TraseiraDJM900.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include "app/cabine/Desenho.h"
#include "app/cabine/PartesDJM900.h"
#include "devices/DJM900.h"
#include "devices/DesenhoDJM900.h"

namespace zunda::app {

namespace djm = devices::djm;
using devices::Elemento;
using djm::FormaJack;

namespace {

constexpr double kYAlto = 24, kYMeio = 30, kYBaixo = 36;  // where sockets sit
const QColor kMetal("#9ba1a8");
const QColor kFuro("#050506");
const QColor kLaranja("#f2a31b");
const QColor kFio("#2a8a2a");
const QColor kCabo("#111214");

void disco(QPainter& p, QPointF c, double r, const QColor& tom) {
    p.setPen(Qt::NoPen);
    p.setBrush(tom);
    p.drawEllipse(c, r, r);
}

void rca(QPainter& p, QPointF c, const QColor& anel, const LookDoControle& look) {
    disco(p, c, 2.6, look(kMetal));
    disco(p, c, 1.9, look(anel));
    disco(p, c, 1.1, look(QColor("#2a2b2e")));
    disco(p, c, 0.45, look(kFuro));
}

void p10(QPainter& p, QPointF c, const LookDoControle& look) {
    disco(p, c, 2.8, look(QColor("#3c3f44")));
    disco(p, c, 2.1, look(kMetal));
    disco(p, c, 1.2, look(kFuro));
}

void xlr(QPainter& p, QPointF c, double r, bool combo, const LookDoControle& look) {
    disco(p, c, r, look(QColor("#6d7279")));
    disco(p, c, r - 0.8, look(QColor("#1a1b1e")));
    for (const QPointF d : {QPointF(-1.6, -1.2), QPointF(1.6, -1.2), QPointF(0, 1.6)})
        disco(p, c + d, 0.55, look(kFuro));
    if (combo) disco(p, c, 1.3, look(kFuro));
}

void pintarSoquete(QPainter& p, const djm::Jack& j, const LookDoControle& look) {
    const double x = j.x;
    switch (j.forma) {
        case FormaJack::tomadaAc: {
            const QRectF r = qr(djm::kTomadaAc);
            p.setPen(QPen(look(QColor("#5a5e64")), 0.3));
            p.setBrush(look(QColor("#0c0d0e")));
            p.drawRoundedRect(r, 1.2, 1.2);
            p.setPen(Qt::NoPen);
            p.setBrush(look(QColor("#a7adb4")));
            for (double dx : {-3.0, 0.0, 3.0})
                p.drawRect(QRectF(r.center().x() + dx - 0.5, r.center().y() - 1.6, 1, 3.2));
            break;
        }
        case FormaJack::interruptor: {
            p.setPen(QPen(look(QColor("#5a5e64")), 0.3));
            p.setBrush(look(QColor("#0c0d0e")));
            p.drawRoundedRect(qr(djm::kBalancimPower), 0.8, 0.8);
            break;
        }
        case FormaJack::xlrPar:
            xlr(p, {40, kYMeio}, 5, false, look);
            xlr(p, {52, kYMeio}, 5, false, look);
            textoAlinhado(p, {40, kYMeio - 6.6}, "L", fonteDoMixer(1.6, {}), look(corDe(djm::kCorSerigrafia)),
                          Qt::AlignHCenter);
            textoAlinhado(p, {52, kYMeio - 6.6}, "R", fonteDoMixer(1.6, {}), look(corDe(djm::kCorSerigrafia)),
                          Qt::AlignHCenter);
            break;
        case FormaJack::rcaPar:
            rca(p, {x, kYAlto}, QColor("#f2f2f2"), look);
            rca(p, {x, kYBaixo}, QColor("#d8262b"), look);
            break;
        case FormaJack::p10Par:
            p10(p, {x, kYAlto}, look);
            p10(p, {x, kYBaixo}, look);
            break;
        case FormaJack::coaxial:
            disco(p, {x, kYMeio}, 2.6, look(kLaranja));
            disco(p, {x, kYMeio}, 1.4, look(QColor("#2a2b2e")));
            disco(p, {x, kYMeio}, 0.5, look(kFuro));
            break;
        case FormaJack::p10:
            p10(p, {x, kYMeio}, look);
            break;
        case FormaJack::combo:
            xlr(p, {x, kYMeio}, 5.4, true, look);
            break;
        case FormaJack::terminal:
            disco(p, {x, kYMeio}, 2.4, look(QColor("#b8954a")));
            p.setPen(QPen(look(QColor("#3b2e12")), 0.5));
            p.drawLine(QPointF(x - 1.5, kYMeio), QPointF(x + 1.5, kYMeio));
            break;
    }
}

// A cord from a plug down past the panel's lower edge.
void cordao(QPainter& p, QPointF de, const QColor& tom, double largura) {
    QPainterPath c(de);
    c.cubicTo(de + QPointF(0, 14), de + QPointF(3, 30), QPointF(de.x() + 2, djm::kAlturaTraseira + 2));
    p.setPen(QPen(tom, largura, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawPath(c);
}

void plugue(QPainter& p, QPointF c, double r, const QColor& anel) {
    cordao(p, c + QPointF(0, r * 0.6), kCabo, std::max(1.2, r * 0.45));
    disco(p, c, r, QColor("#1b1c1f"));
    disco(p, c, r * 0.8, anel);
    disco(p, c, r * 0.55, QColor("#26272b"));
}

void pintarCabo(QPainter& p, const djm::Jack& j) {
    const double x = j.x;
    switch (j.forma) {
        case FormaJack::tomadaAc:
            plugue(p, {13, 29}, 5.5, QColor("#2c2d31"));
            break;
        case FormaJack::interruptor:
            break;
        case FormaJack::xlrPar:
            plugue(p, {40, kYMeio}, 6.4, QColor("#3f4247"));
            plugue(p, {52, kYMeio}, 6.4, QColor("#3f4247"));
            break;
        case FormaJack::rcaPar:
            plugue(p, {x, kYAlto}, 3, QColor("#f2f2f2"));
            plugue(p, {x, kYBaixo}, 3, QColor("#d8262b"));
            break;
        case FormaJack::p10Par:
            plugue(p, {x, kYAlto}, 4.4, kMetal);
            plugue(p, {x, kYBaixo}, 4.4, kMetal);
            break;
        case FormaJack::coaxial:
            plugue(p, {x, kYMeio}, 3, kLaranja);
            break;
        case FormaJack::p10:
            plugue(p, {x, kYMeio}, 4.4, kMetal);
            break;
        case FormaJack::combo:
            plugue(p, {x, kYMeio}, 6.4, QColor("#3f4247"));
            break;
        case FormaJack::terminal: {
            disco(p, {x, kYMeio}, 1.2, kFio);
            QPainterPath c(QPointF(x, kYMeio));
            c.cubicTo(QPointF(x + 6, kYMeio + 10), QPointF(x - 4, kYMeio + 30), QPointF(x + 1, djm::kAlturaTraseira));
            p.setPen(QPen(kFio, 1, Qt::SolidLine, Qt::RoundCap));
            p.setBrush(Qt::NoBrush);
            p.drawPath(c);
            break;
        }
    }
}

// The prints and the jacks' labels stay readable over the cords.
void pintarRotulos(QPainter& p, const devices::DJM900& m) {
    const double traseiro = m.aparenciaDe("traseiro", Elemento::serigrafia).opacidade;
    for (const djm::TextoSerig& t : djm::SERIG_TRASEIRA()) {
        QColor tom = corDe(djm::kCorSerigrafia);
        tom.setAlphaF(static_cast<float>(t.dono.empty() ? 1 : traseiro));
        textoAlinhado(p, {t.x, t.y}, QString::fromStdString(t.texto),
                      fonteDoMixer(t.tamanho, {.negrito = t.negrito, .largura = 0.9}), tom, alinhamentoDe(t.ancora));
    }
    QColor rotulo = corDe(djm::kCorSerigrafia);
    rotulo.setAlphaF(static_cast<float>(traseiro));
    for (const djm::Jack& j : djm::JACKS())
        textoAlinhado(p, {j.x, djm::kJackRotuloY}, QString::fromStdString(j.rotulo),
                      fonteDoMixer(1.8, {.negrito = true, .largura = 0.8}), rotulo, Qt::AlignHCenter);
}

void pintarAlavancaPower(QPainter& p, const devices::DJM900& m, const LookDoControle& look) {
    const devices::Caixa b = djm::kBalancimPower;
    const double y = m.alavancaPowerY();
    const QRectF r(b.x0 + 0.6, y, b.largura() - 1.2, 4.6);
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, look(QColor("#4a4d52")));
    g.setColorAt(1, look(QColor("#1c1d20")));
    p.setPen(QPen(look(kFuro), 0.2));
    p.setBrush(g);
    p.drawRoundedRect(r, 0.6, 0.6);
    textoAlinhado(p, r.center(), m.ligado() ? "I" : "O", fonteDoMixer(1.6, {.negrito = true}), look(QColor("#e6e9ee")),
                  Qt::AlignHCenter);
}

}  // namespace

void pintarFundoDaTraseira(QPainter& p, const devices::DJM900& m) {
    const QRectF corpo(0, 0, djm::kLarguraTraseira, djm::kAlturaTraseira);
    QLinearGradient g(0, 0, 0, djm::kAlturaTraseira);
    g.setColorAt(0, QColor("#222326"));
    g.setColorAt(1, QColor("#121315"));
    p.setPen(QPen(corDe(djm::kCorpoBorda), 0.6));
    p.setBrush(g);
    p.drawRoundedRect(corpo, 3, 3);
    const double traseiro = m.aparenciaDe("traseiro", Elemento::serigrafia).opacidade;
    QColor moldura("#3a3c41");
    moldura.setAlphaF(static_cast<float>(traseiro));
    p.setPen(QPen(moldura, 0.35));
    p.setBrush(Qt::NoBrush);
    for (double x0 : djm::kGrupoX0)
        p.drawRoundedRect(QRectF(x0 - djm::kGrupoAntes, djm::kGrupoY0, djm::kGrupoAntes + djm::kGrupoDepois,
                                 djm::kGrupoY1 - djm::kGrupoY0),
                          1.5, 1.5);
    // LINK and USB: drawn only.
    p.setPen(QPen(QColor("#55585e"), 0.3));
    p.setBrush(QColor("#0a0b0c"));
    p.drawRoundedRect(qr(djm::kPortaLink), 0.8, 0.8);
    p.drawRoundedRect(qr(djm::kPortaUsbTraseira), 0.8, 0.8);
}

void pintarFrenteDaTraseira(QPainter& p, const devices::DJM900& m, std::string_view apontado) {
    const LookDoControle look = LookDoControle::de(m.aparenciaDe("traseiro"));
    if (!look.estavel()) {
        for (const djm::Jack& j : djm::JACKS())
            haloDaCaixa(p, qr(j.toque()), look.glow, QColor(255, 255, 255, 120));
    }
    for (const djm::Jack& j : djm::JACKS()) {
        LookDoControle l = look;
        if (j.id == apontado && look.rotuloVisivel) l.brilho *= djm::kBrilhoJackApontado;
        pintarSoquete(p, j, l);
    }
    pintarAlavancaPower(p, m, look);
    p.save();
    p.setClipRect(QRectF(0, 0, djm::kLarguraTraseira, djm::kAlturaTraseira));
    for (const djm::Jack& j : djm::JACKS())
        if (m.cabos().at(j.id)) pintarCabo(p, j);
    p.restore();
    pintarRotulos(p, m);
}

}  // namespace zunda::app
