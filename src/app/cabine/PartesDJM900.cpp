#include "app/cabine/PartesDJM900.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cmath>
#include <numbers>

#include "app/cabine/Desenho.h"
#include "devices/DJM900.h"
#include "devices/DesenhoDJM900.h"

namespace zunda::app {

using devices::djm::Entrada;
using devices::djm::Tipo;
namespace djm = devices::djm;

namespace {

// The kinds' own materials: black plastic, a grey cap, chrome.
const QColor kPreto("#050506");
const QColor kCorpo("#17181a");
const QColor kCorpoClaro("#2c2d31");
const QColor kCapaClara("#5a5c62");
const QColor kCapaEscura("#1f2023");
const QColor kBranco("#f4f6f8");
const QColor kMoldura("#0a0a0b");
const QColor kCromoClaro("#eef1f5");
const QColor kCromoEscuro("#80858c");
constexpr double kNomeAcima = 1.6;     // a switch's names above its slot
constexpr double kTituloAbaixo = 2.3;  // a switch's title below it

QColor serigrafia(double opacidade) {
    QColor c = corDe(djm::kCorSerigrafia);
    c.setAlphaF(static_cast<float>(opacidade));
    return c;
}

double radianos(double graus) {
    return graus * std::numbers::pi / 180;
}

// A point at `raio` from the centre, at an angle from twelve o'clock, clockwise.
QPointF noAngulo(devices::Ponto c, double raio, double graus) {
    const double a = radianos(graus);
    return {c.x + raio * std::sin(a), c.y - raio * std::cos(a)};
}

void disco(QPainter& p, QPointF c, double r, const QBrush& pincel) {
    p.setPen(Qt::NoPen);
    p.setBrush(pincel);
    p.drawEllipse(c, r, r);
}

QRadialGradient relevo(QPointF c, double r, const QColor& claro, const QColor& escuro) {
    QRadialGradient g(c + QPointF(-0.25 * r, -0.35 * r), 1.3 * r);
    g.setColorAt(0, claro);
    g.setColorAt(1, escuro);
    return g;
}

void corpoDoKnob(QPainter& p, const Entrada& e, const LookDoControle& look) {
    const QPointF c = qp(e.centro);
    disco(p, c, e.r + djm::kKnobAnel, look(kPreto));
    disco(p, c, e.r, relevo(c, e.r, look(kCorpoClaro), look(kCorpo)));
    if (e.serrilhado) {
        QPen dentes(look(QColor("#3d3e42")), 0.7);
        dentes.setDashPattern({0.35, 0.55});
        p.setPen(dentes);
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(c, e.r - djm::kKnobSerrilha, e.r - djm::kKnobSerrilha);
    }
}

void corpoDoSeletor(QPainter& p, const Entrada& e, const LookDoControle& look) {
    const QPointF c = qp(e.centro);
    disco(p, c, e.r + 0.5, look(kPreto));
    disco(p, c, e.r, relevo(c, e.r, look(kCorpoClaro), look(kCorpo)));
}

void corpoDoBotao(QPainter& p, const Entrada& e, const LookDoControle& look) {
    p.setPen(Qt::NoPen);
    p.setBrush(look(kMoldura));
    if (e.tipo == Tipo::botaoRedondo) {
        p.drawEllipse(qp(e.centro), e.r + 0.8, e.r + 0.8);
    } else {
        p.drawRoundedRect(qr(e.caixa).adjusted(-0.6, -0.6, 0.6, 0.6), 1.2, 1.2);
    }
}

void corpoDaChave(QPainter& p, const Entrada& e, const LookDoControle& look) {
    const QRectF fenda = qr(e.caixa);
    p.setPen(QPen(look(QColor("#2e3034")), 0.25));
    p.setBrush(look(QColor("#08080a")));
    p.drawRoundedRect(fenda, 1.2, 1.2);
    p.setPen(Qt::NoPen);
    p.setBrush(look(Qt::black));
    p.drawRoundedRect(QRectF(fenda.left() + 1.2, e.centro.y - 0.5, fenda.width() - 2.4, 1.0), 0.5, 0.5);
}

void corpoDoFader(QPainter& p, const Entrada& e, const LookDoControle& look) {
    const bool cross = e.tipo == Tipo::crossfader;
    const double meia = djm::kTrilhoLargura / 2;
    const QRectF trilho = cross ? QRectF(e.caixa.x0 - djm::kTrilhoAlem, e.centro.y - meia,
                                         e.caixa.largura() + 2 * djm::kTrilhoAlem, djm::kTrilhoLargura)
                                : QRectF(e.centro.x - meia, e.caixa.y0 - djm::kTrilhoAlem, djm::kTrilhoLargura,
                                         e.caixa.altura() + 2 * djm::kTrilhoAlem);
    p.setPen(QPen(look(QColor("#2a2c30")), 0.25));
    p.setBrush(look(kPreto));
    p.drawRoundedRect(trilho, meia, meia);
    p.setPen(Qt::NoPen);
    p.setBrush(look(Qt::black));
    p.drawRect(trilho.adjusted(cross ? 1 : 0.95, cross ? 0.95 : 1, cross ? -1 : -0.95, cross ? -0.95 : -1));
}

void serigrafiaDoKnob(QPainter& p, const Entrada& e, double opacidade) {
    const QColor tom = serigrafia(opacidade);
    p.setPen(QPen(tom, 0.28, Qt::SolidLine, Qt::RoundCap));
    for (int i = 0; i < djm::kKnobMarcas; ++i) {
        const double a = -150 + 300.0 * i / (djm::kKnobMarcas - 1);
        const double fora = e.r + (i == djm::kKnobMarcas / 2 ? 2.2 : 1.6);
        p.drawLine(noAngulo(e.centro, e.r + 0.95, a), noAngulo(e.centro, fora, a));
    }
    // A knob's name grows when the mixer is drawn small; the room above it allows about twice.
    const double t = tamanhoLegivel(p, e.r > 6 ? djm::kKnobRotuloGrande : djm::kKnobRotulo, 2);
    if (e.rotuloX > 0) {
        textoAlinhado(p, {e.rotuloX, e.centro.y}, QString::fromStdString(e.rotulo),
                      fonteDoMixer(t, {.negrito = true, .largura = 0.9}), tom, Qt::AlignLeft);
    } else {
        textoAlinhado(p, {e.centro.x, e.centro.y - e.r - 2.6 - 0.4 * t}, QString::fromStdString(e.rotulo),
                      fonteDoMixer(t, {.negrito = true, .largura = 0.9}), tom, Qt::AlignHCenter);
    }
    const double dy = e.r + 1.9;
    const double dx = 0.62 * e.r + 1.2;
    textoAlinhado(p, {e.centro.x - dx, e.centro.y + dy}, QString::fromStdString(e.fimEsq),
                  fonteDoMixer(djm::kKnobFins, {.largura = 0.9}), tom, Qt::AlignHCenter);
    textoAlinhado(p, {e.centro.x + dx, e.centro.y + dy}, QString::fromStdString(e.fimDir),
                  fonteDoMixer(djm::kKnobFins, {.largura = 0.9}), tom, Qt::AlignHCenter);
}

void serigrafiaDoSeletor(QPainter& p, const Entrada& e, double opacidade) {
    const QColor tom = serigrafia(opacidade);
    p.setPen(QPen(tom, 0.28, Qt::SolidLine, Qt::RoundCap));
    for (double a : e.angulos)
        p.drawLine(noAngulo(e.centro, e.r + 0.7, a), noAngulo(e.centro, e.r + 1.5, a));
    for (std::size_t i = 0; i < e.nomes.size(); ++i) {
        const djm::LugarDoNome l = djm::lugarDoNome(e, i);
        textoAlinhado(p, qp(l.ponto), QString::fromStdString(e.nomes[i]),
                      fonteDoMixer(l.tamanho, {.negrito = true, .largura = 0.88}), tom, alinhamentoDe(l.ancora));
    }
}

void serigrafiaDaChave(QPainter& p, const Entrada& e, double opacidade) {
    const QColor tom = serigrafia(opacidade);
    for (std::size_t i = 0; i < e.nomes.size() && i < e.xs.size(); ++i)
        textoAlinhado(p, {e.xs[i], e.caixa.y0 - kNomeAcima}, QString::fromStdString(e.nomes[i]),
                      fonteDoMixer(djm::kChaveNomes, {.negrito = true, .largura = 0.85}), tom, Qt::AlignHCenter);
    textoAlinhado(p, {e.centro.x, e.caixa.y1 + kTituloAbaixo}, QString::fromStdString(e.titulo),
                  fonteDoMixer(djm::kChaveTitulo, {.negrito = true, .largura = 0.88}), tom, Qt::AlignHCenter);
}

void serigrafiaDoFader(QPainter& p, const Entrada& e, double opacidade) {
    const QColor tom = serigrafia(opacidade);
    p.setPen(QPen(tom, 0.25, Qt::SolidLine, Qt::FlatCap));
    if (e.tipo == Tipo::crossfader) {
        for (int i = 0; i <= 10; ++i) {
            const double x = djm::kXfEsq + djm::kXfCurso * i / 10;
            const double y0 = i % 5 == 0 ? 344.2 : 344.8;
            p.drawLine(QPointF(x, y0), QPointF(x, 346));
        }
        return;
    }
    for (int i = 0; i <= 10; ++i) {
        const double y = djm::kFaderTopo + djm::kFaderCurso * i / 10;
        const double longo = i % 5 == 0 ? 0.8 : 0;
        p.drawLine(QPointF(e.centro.x - 9.6 - longo, y), QPointF(e.centro.x - 7.8, y));
        p.drawLine(QPointF(e.centro.x + 7.8, y), QPointF(e.centro.x + 9.6 + longo, y));
    }
    for (int v : {0, 5, 10}) {
        const double y = djm::kFaderBase - djm::kFaderCurso * v / 10;
        textoAlinhado(p, {e.centro.x - 11.4, y}, QString::number(v), fonteDoMixer(1.7, {.negrito = true}), tom,
                      Qt::AlignRight);
    }
}

}  // namespace

Qt::Alignment alinhamentoDe(djm::Ancora a) {
    return a == djm::Ancora::esquerda ? Qt::AlignLeft : (a == djm::Ancora::direita ? Qt::AlignRight : Qt::AlignHCenter);
}

LookDoControle LookDoControle::de(const devices::Aparencia& a) {
    return {a.brilho, a.saturacao, a.opacidade, a.brilhoGlow, a.rotuloVisivel};
}

QColor LookDoControle::operator()(const QColor& c) const {
    if (brilho == 1 && saturacao == 1 && opacidade == 1) return c;
    devices::Aparencia a;
    a.brilho = brilho;
    a.saturacao = saturacao;
    a.opacidade = opacidade;
    return filtrar(c, a);
}

QFont fonteDoMixer(double tamanho, EstiloDoTexto e) {
    return fonte({.tamanho = tamanho,
                  .peso = e.negrito ? QFont::Bold : (e.leve ? QFont::Light : QFont::Normal),
                  .mono = e.mono,
                  .espacamentoEm = e.espaco,
                  .largura = static_cast<int>(std::lround(100 * e.largura))});
}

void haloDaCaixa(QPainter& p, const QRectF& caixa, double alcance, const QColor& c) {
    QPainterPath forma;
    forma.addRoundedRect(caixa, 0.8, 0.8);
    halo(p, forma, alcance, c);
}

void pintarCorpo(QPainter& p, const Entrada& e, const LookDoControle& look) {
    switch (e.tipo) {
        case Tipo::knob:
            corpoDoKnob(p, e, look);
            break;
        case Tipo::seletor:
            corpoDoSeletor(p, e, look);
            break;
        case Tipo::botao:
        case Tipo::botaoRedondo:
            corpoDoBotao(p, e, look);
            break;
        case Tipo::chave:
            corpoDaChave(p, e, look);
            break;
        case Tipo::fader:
        case Tipo::crossfader:
            corpoDoFader(p, e, look);
            break;
    }
}

void pintarSerigrafiaDe(QPainter& p, const Entrada& e, double opacidade) {
    switch (e.tipo) {
        case Tipo::knob:
            serigrafiaDoKnob(p, e, opacidade);
            break;
        case Tipo::seletor:
            serigrafiaDoSeletor(p, e, opacidade);
            break;
        case Tipo::chave:
            serigrafiaDaChave(p, e, opacidade);
            break;
        case Tipo::fader:
        case Tipo::crossfader:
            serigrafiaDoFader(p, e, opacidade);
            break;
        case Tipo::botao:
        case Tipo::botaoRedondo:
            break;  // a button's label is on its lens
    }
}

void pintarCapaDoKnob(QPainter& p, const Entrada& e, double valor, const LookDoControle& look) {
    const QPointF c = qp(e.centro);
    const double rc = e.r * (e.serrilhado ? djm::kKnobCapaCor : djm::kKnobCapa);
    p.setPen(QPen(look(kPreto), 0.2));
    p.setBrush(relevo(c, rc, look(kCapaClara), look(kCapaEscura)));
    p.drawEllipse(c, rc, rc);
    const double a = devices::DJM900::anguloKnob(valor);
    p.setPen(QPen(look(kBranco), e.r > 6 ? 0.6 : 0.48, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(noAngulo(e.centro, djm::kKnobPonteiroDe * e.r, a), noAngulo(e.centro, e.r - djm::kKnobPonteiroAte, a));
}

void pintarBarraDoSeletor(QPainter& p, const Entrada& e, int posicao, const LookDoControle& look) {
    const double a = e.angulos.empty() ? 0 : e.angulos[static_cast<std::size_t>(posicao)];
    const double w = djm::kSeletorBarraLargura * e.r, h = djm::kSeletorBarraAltura * e.r;
    p.save();
    p.translate(qp(e.centro));
    p.rotate(a);
    QLinearGradient g(-w / 2, 0, w / 2, 0);
    g.setColorAt(0, look(kCapaEscura));
    g.setColorAt(0.45, look(kCapaClara));
    g.setColorAt(1, look(kCapaEscura));
    p.setPen(QPen(look(kPreto), 0.2));
    p.setBrush(g);
    p.drawRoundedRect(QRectF(-w / 2, -h / 2, w, h), w / 2.5, w / 2.5);
    p.setPen(QPen(look(kBranco), 0.45, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(0, -0.12 * h), QPointF(0, -0.44 * h));
    p.restore();
}

void pintarAlavanca(QPainter& p, const Entrada& e, int posicao, const LookDoControle& look) {
    if (e.xs.empty()) return;
    const double x = e.xs[static_cast<std::size_t>(posicao)];
    const QRectF r(x - djm::kChaveAlavancaLargura / 2, e.centro.y - djm::kChaveAlavancaAltura / 2,
                   djm::kChaveAlavancaLargura, djm::kChaveAlavancaAltura);
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, look(kCromoClaro));
    g.setColorAt(0.55, look(kCromoEscuro));
    g.setColorAt(1, look(QColor("#c3c7cd")));
    p.setPen(QPen(look(kPreto), 0.2));
    p.setBrush(g);
    p.drawRoundedRect(r, 0.6, 0.6);
    p.setPen(QPen(look(QColor("#5b5f66")), 0.22));
    for (double dx : {-0.8, 0.0, 0.8})
        p.drawLine(QPointF(x + dx, r.top() + 0.8), QPointF(x + dx, r.bottom() - 0.8));
}

void pintarCapaDoFader(QPainter& p, const Entrada& e, double valor, const LookDoControle& look) {
    const bool cross = e.tipo == Tipo::crossfader;
    const QPointF c = cross ? QPointF(djm::kXfEsq + valor * djm::kXfCurso, djm::kXfY)
                            : QPointF(e.centro.x, djm::kFaderTopo + (1 - valor) * djm::kFaderCurso);
    const double w = cross ? djm::kCapaXfLargura : djm::kCapaFaderLargura;
    const double h = cross ? djm::kCapaXfAltura : djm::kCapaFaderAltura;
    const QRectF r(c.x() - w / 2, c.y() - h / 2, w, h);
    // Lit along the cap's length: across the crossfader, down the channel fader.
    QLinearGradient g(r.topLeft(), cross ? r.topRight() : r.bottomLeft());
    g.setColorAt(0, look(QColor("#44464b")));
    g.setColorAt(0.5, look(QColor("#2a2b2f")));
    g.setColorAt(1, look(QColor("#17181a")));
    p.setPen(QPen(look(kPreto), 0.3));
    p.setBrush(g);
    p.drawRoundedRect(r, 1.2, 1.2);
    // Grip ridges, then the white line that marks the value.
    p.setPen(QPen(look(QColor("#101113")), 0.3));
    for (double d : {-0.3, 0.3}) {
        if (cross) {
            p.drawLine(QPointF(r.left() + 1, c.y() + d * h), QPointF(r.right() - 1, c.y() + d * h));
        } else {
            p.drawLine(QPointF(c.x() + d * w, r.top() + 1), QPointF(c.x() + d * w, r.bottom() - 1));
        }
    }
    p.setPen(QPen(look(kBranco), 0.6, Qt::SolidLine, Qt::FlatCap));
    if (cross) {
        p.drawLine(QPointF(c.x(), r.top() + 0.8), QPointF(c.x(), r.bottom() - 0.8));
    } else {
        p.drawLine(QPointF(r.left() + 0.8, c.y()), QPointF(r.right() - 0.8, c.y()));
    }
}

void pintarLente(QPainter& p, const Entrada& e, EstadoDaLente estado, const LookDoControle& look) {
    const bool redondo = e.tipo == Tipo::botaoRedondo;
    const QColor luz = corDe(e.luz);
    const QColor escura = corDe(redondo ? devices::kLenteEscuraRedonda : devices::kLenteEscura);
    const double nivel = estado.ligado ? estado.luz : 0;
    const QColor lente = estado.ligado ? misturar(escura, luz, nivel) : corDe(devices::kLenteSemEnergia);
    const QRectF r = redondo ? QRectF(e.centro.x - e.r, e.centro.y - e.r, 2 * e.r, 2 * e.r)
                             : qr(e.caixa).adjusted(0.3, 0.3, -0.3, -0.3);
    if (nivel > 0) {
        QColor g = look(luz);
        g.setAlphaF(static_cast<float>(0.55 * nivel * look.opacidade));
        if (redondo) {
            haloCircular(p, qp(e.centro), e.r, devices::kGlowLenteMm, g);
        } else {
            haloDaCaixa(p, r, devices::kGlowLenteMm, g);
        }
    }
    p.setPen(Qt::NoPen);
    p.setBrush(look(lente));
    if (redondo) {
        p.drawEllipse(r);
    } else {
        p.drawRoundedRect(r, 0.8, 0.8);
    }
    // A faint highlight on the lens's upper part.
    QLinearGradient reflexo(r.topLeft(), QPointF(r.left(), r.center().y()));
    reflexo.setColorAt(0, QColor(255, 255, 255, 34));
    reflexo.setColorAt(1, QColor(255, 255, 255, 0));
    p.setBrush(reflexo);
    if (redondo) {
        p.drawChord(r, 0, 180 * 16);
    } else {
        p.drawRoundedRect(QRectF(r.left(), r.top(), r.width(), r.height() / 2), 0.8, 0.8);
    }
    if (!look.rotuloVisivel || e.rotulo.empty()) return;
    const QColor texto = misturar(corDe(djm::kRotuloApagado), corDe(devices::kRotuloAceso), nivel);
    const double tamanho = std::min(2.0, 0.42 * (redondo ? e.r * 2 : e.caixa.altura()));
    textoAlinhado(p, qp(e.centro), QString::fromStdString(e.rotulo),
                  fonteDoMixer(tamanho, {.negrito = true, .largura = 0.86}), look(texto), Qt::AlignHCenter);
}

void pintarGlowDoControle(QPainter& p, const Entrada& e, double alcance, double intensidade) {
    if (alcance <= 0) return;
    QColor branco(255, 255, 255);
    branco.setAlphaF(static_cast<float>(0.7 * intensidade));
    switch (e.tipo) {
        case Tipo::knob:
        case Tipo::seletor:
        case Tipo::botaoRedondo:
            haloCircular(p, qp(e.centro), e.r + djm::kKnobAnel, alcance, branco);
            break;
        case Tipo::botao:
        case Tipo::chave:
            haloDaCaixa(p, qr(e.caixa), alcance, branco);
            break;
        case Tipo::fader:
        case Tipo::crossfader:
            haloDaCaixa(p, qr(e.toque), alcance, branco);
            break;
    }
}

}  // namespace zunda::app
