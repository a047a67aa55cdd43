#include "app/cabine/DesenhoNXS2.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QString>
#include <cmath>
#include <map>

#include "app/cabine/DesenhoDoJogNXS2.h"
#include "devices/AspectoNXS2.h"

namespace zunda::app {

namespace {

namespace nx = devices::nxs2;
namespace tp = devices::nxs2::tipo;
namespace ej = devices::nxs2::estojo;
using devices::nxs2::Controle;
using devices::nxs2::Tipo;

QString q(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

QBrush cromoClaro(QPointF c, double r, const Tinta& t) {
    return cromo(c, r, t(tp::CROMO_CLARO), t(tp::CROMO_ESCURO));
}
QBrush cromoEscuro(QPointF c, double r, const Tinta& t) {
    return cromo(c, r, t(tp::CROMO_FUNDO_CLARO), t(tp::CROMO_FUNDO_ESCURO));
}
QBrush domo(QPointF c, double r, std::string_view claro, std::string_view escuro, const Tinta& t) {
    QRadialGradient g(c + QPointF(-r, -r) * 0.35, r * 1.3);
    g.setColorAt(0, t(claro));
    g.setColorAt(1, t(escuro));
    return g;
}

void disco(QPainter& p, QPointF c, double r, const QBrush& b) {
    p.setPen(Qt::NoPen);
    p.setBrush(b);
    p.drawEllipse(c, r, r);
}

void caixaArredondada(QPainter& p, const QRectF& r, double raio, const QBrush& b) {
    p.setPen(Qt::NoPen);
    p.setBrush(b);
    p.drawRoundedRect(r, raio, raio);
}

// The quarter ring of a browse key, mirrored into its quadrant.
QPainterPath arco(nx::Quadrante quad) {
    const double sx = (quad == nx::Quadrante::superiorEsquerdo || quad == nx::Quadrante::inferiorEsquerdo) ? -1 : 1;
    const double sy = (quad == nx::Quadrante::superiorEsquerdo || quad == nx::Quadrante::superiorDireito) ? -1 : 1;
    const QPointF c = qp(nx::ARCO_CENTRO);
    QPainterPath path;
    const int passos = 16;
    auto ponto = [&](double r, double a) { return c + QPointF(sx * r * std::cos(a), sy * r * std::sin(a)); };
    for (int i = 0; i <= passos; ++i) {
        const double a = nx::ARCO_ANGULO_DE + (nx::ARCO_ANGULO_ATE - nx::ARCO_ANGULO_DE) * i / passos;
        const QPointF pt = ponto(nx::ARCO_RAIO_EXTERNO, a);
        if (i == 0) {
            path.moveTo(pt);
        } else {
            path.lineTo(pt);
        }
    }
    for (int i = passos; i >= 0; --i) {
        const double a = nx::ARCO_ANGULO_DE + (nx::ARCO_ANGULO_ATE - nx::ARCO_ANGULO_DE) * i / passos;
        path.lineTo(ponto(nx::ARCO_RAIO_INTERNO, a));
    }
    path.closeSubpath();
    return path;
}

// How far beyond its row's radius a round control's body reaches.
double alemDoRaio(Tipo t) {
    switch (t) {
        case Tipo::grande:
        case Tipo::seletor:
            return tp::GRANDE_BORDA;
        case Tipo::anel:
        case Tipo::palido:
        case Tipo::loop:
            return tp::ANEL_FORA;
        case Tipo::knob:
            return tp::KNOB_FORA;
        default:
            return 0;
    }
}

double raioDaCaixa(Tipo t) {
    switch (t) {
        case Tipo::pad:
            return tp::PAD_RAIO;
        case Tipo::alavanca:
            return tp::ALAVANCA_RAIO;
        case Tipo::moldura:
            return tp::MOLDURA_RAIO;
        default:
            return tp::CAIXA_RAIO;
    }
}

// The row's outline, for glows.
QPainterPath contorno(const Controle& l) {
    QPainterPath path;
    if (l.tipo == Tipo::arco) return arco(l.quadrante);
    if (l.circular) {
        const double r = l.circulo.r + alemDoRaio(l.tipo);
        path.addEllipse(qp(l.circulo.centro()), r, r);
    } else {
        const double raio = raioDaCaixa(l.tipo);
        path.addRoundedRect(qr(l.caixa), raio, raio);
    }
    return path;
}

Letra letraDe(double tamanho, int peso = QFont::Normal, double espacamentoEm = 0) {
    return {tamanho, peso, false, espacamentoEm};
}

QColor corDoRotulo(const Controle& l, const Tinta& t) {
    return l.luzDada.empty() ? t(tp::ROTULO) : t(l.luzDada);
}

void desenharRotuloDeDuasLinhas(QPainter& p, const Controle& l, const Tinta& t) {
    const std::string_view r = l.rotulo;
    const auto quebra = r.find('\n');
    const QFont f = fonte(letraDe(tp::RET_ROTULO, QFont::DemiBold));
    const QPointF c = qp(l.centro());
    if (quebra == std::string_view::npos) {
        textoCentrado(p, c, q(r), f, t(tp::ROTULO));
        return;
    }
    textoCentrado(p, c + QPointF(0, -tp::RET_ACIMA), q(r.substr(0, quebra)), f, t(tp::ROTULO));
    textoCentrado(p, c + QPointF(0, tp::RET_ABAIXO), q(r.substr(quebra + 1)), f, t(tp::ROTULO));
}

void desenharCorpo(QPainter& p) {
    const QRectF corpo(0, 0, nx::LARGURA, nx::ALTURA);
    QLinearGradient g(0, 0, 0, nx::ALTURA);
    g.setColorAt(0, corDe(ej::CORPO_TOPO));
    g.setColorAt(1, corDe(ej::CORPO_BASE));
    p.setPen(QPen(corDe(ej::CORPO_BORDA), ej::CORPO_BORDA_LARGURA));
    p.setBrush(g);
    const double meia = ej::CORPO_BORDA_LARGURA / 2;
    p.drawRoundedRect(corpo.adjusted(meia, meia, -meia, -meia), ej::CORPO_RAIO, ej::CORPO_RAIO);
    // A faint highlight near the upper left.
    QRadialGradient luz(QPointF(nx::LARGURA * 0.15, nx::ALTURA * 0.08), nx::LARGURA * 0.7);
    luz.setColorAt(0, corDe("#ffffff", ej::CORPO_REFLEXO));
    luz.setColorAt(1, corDe("#ffffff", 0));
    p.setPen(Qt::NoPen);
    p.setBrush(luz);
    p.drawRoundedRect(corpo.adjusted(2, 2, -2, -2), ej::CORPO_RAIO, ej::CORPO_RAIO);
    // The grooves down the body, each with a lit lip beside it.
    for (double x : nx::SULCO_X) {
        p.setPen(QPen(corDe(ej::SULCO), ej::SULCO_LARGURA, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(x, nx::SULCO_Y0), QPointF(x, nx::SULCO_Y1));
        p.setPen(QPen(corDe(ej::SULCO_LUZ), 1));
        p.drawLine(QPointF(x + ej::SULCO_LARGURA / 2 + 0.5, nx::SULCO_Y0),
                   QPointF(x + ej::SULCO_LARGURA / 2 + 0.5, nx::SULCO_Y1));
    }
}

void desenharBlocoDaTela(QPainter& p) {
    const QRectF bloco = qr(nx::BLOCO_TELA);
    QLinearGradient g(bloco.topLeft(), bloco.bottomLeft());
    g.setColorAt(0, corDe(ej::BLOCO_TOPO));
    g.setColorAt(1, corDe(ej::BLOCO_BASE));
    caixaArredondada(p, bloco, ej::BLOCO_RAIO, g);
    QLinearGradient faixa(bloco.topLeft(), bloco.topLeft() + QPointF(0, ej::BLOCO_FAIXA_ALTURA));
    faixa.setColorAt(0, corDe("#ffffff", ej::BLOCO_FAIXA_OPACIDADE));
    faixa.setColorAt(1, corDe("#ffffff", 0));
    caixaArredondada(p, QRectF(bloco.left(), bloco.top(), bloco.width(), ej::BLOCO_FAIXA_ALTURA), ej::BLOCO_RAIO,
                     faixa);
    p.setPen(Qt::NoPen);
    p.setBrush(corDe(ej::LCD_MOLDURA_COR));
    const double m = nx::LCD_MOLDURA;
    p.drawRoundedRect(qr(nx::LCD).adjusted(-m, -m, m, m), 3, 3);
    caixaArredondada(p, qr(nx::PAINEL_SELETOR), ej::SELETOR_PLACA_RAIO, corDe(ej::SELETOR_PLACA));
}

void desenharPocosELinhas(QPainter& p) {
    p.setPen(Qt::NoPen);
    p.setBrush(corDe(ej::POCO));
    for (const nx::Poco& poco : nx::POCOS) {
        const QRectF r = qr(poco.caixa.crescida(poco.margem));
        const double raio = std::min(r.width(), r.height()) / 2;  // fully rounded ends
        p.drawRoundedRect(r, raio, raio);
    }
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(corDe(ej::LINHA, ej::LINHA_OPACIDADE), ej::LINHA_LARGURA, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    for (const nx::Linha& l : nx::LINHAS) {
        QPolygonF poli;
        for (int i = 0; i < l.n; ++i)
            poli << qp(l.pontos[static_cast<std::size_t>(i)]);
        p.drawPolyline(poli);
    }
}

}  // namespace

void desenharMolduraDoFaderNXS2(QPainter& p, const Tinta& t) {
    caixaArredondada(p, qr(nx::FADER_MOLDURA), ej::FADER_MOLDURA_RAIO, t(ej::FADER_MOLDURA_COR));
    caixaArredondada(p, qr(nx::FADER_FENDA), nx::FADER_FENDA.largura() / 2, t(ej::FADER_FENDA_COR));
    p.setPen(QPen(t(ej::FADER_CENTRO, ej::FADER_CENTRO_OPACIDADE), ej::FADER_CENTRO_LARGURA));
    p.drawLine(QPointF(nx::FADER_MOLDURA.x0 + 4, nx::FADER_LINHA_CENTRO_Y),
               QPointF(nx::FADER_MOLDURA.x1 - 4, nx::FADER_LINHA_CENTRO_Y));
}

namespace {

// The direct-current sign (a line over a dashed line) is drawn, not looked up
// in a font: few fonts have it.
constexpr std::string_view kSinalDC = "⎓";

void textoImpresso(QPainter& p, QPointF centro, std::string_view texto, const QFont& f, double tamanho,
                   const QColor& c) {
    const auto onde = texto.find(kSinalDC);
    if (onde == std::string_view::npos) {
        textoCentrado(p, centro, q(texto), f, c);
        return;
    }
    const QString antes = q(texto.substr(0, onde));
    const QString depois = q(texto.substr(onde + kSinalDC.size()));
    const double sinal = tamanho * 0.8;
    const double wa = larguraDoTexto(antes, f);
    const double total = wa + sinal + larguraDoTexto(depois, f);
    const double x0 = centro.x() - total / 2;
    textoAEsquerda(p, {x0, centro.y()}, antes, f, c);
    textoAEsquerda(p, {x0 + wa + sinal, centro.y()}, depois, f, c);
    const double xs = x0 + wa + sinal * 0.15;
    const double ws = sinal * 0.7;
    const double h = tamanho * 0.18;
    p.setPen(QPen(c, tamanho * 0.09));
    p.drawLine(QPointF(xs, centro.y() - h), QPointF(xs + ws, centro.y() - h));
    for (int k = 0; k < 3; ++k) {
        const double x = xs + ws * k / 3;
        p.drawLine(QPointF(x, centro.y() + h), QPointF(x + ws / 5, centro.y() + h));
    }
}

void desenharImpressos(QPainter& p, const devices::NXS2& m) {
    namespace pl = devices::nxs2::placa;
    // A handful of sizes serve every printed text.
    std::map<double, QFont> fontes;
    for (const nx::TextoSerig& s : nx::SERIG()) {
        const devices::Aparencia a = m.aparenciaDaSerigrafia(s.texto, {s.x, s.y});
        auto it = fontes.find(s.tamanho);
        if (it == fontes.end())
            it = fontes
                     .emplace(s.tamanho,
                              fonte(letraDe(s.tamanho * nx::serig::ESCALA, QFont::Medium, nx::serig::ESPACAMENTO_EM)))
                     .first;
        const QFont& f = it->second;
        textoImpresso(p, {s.x, s.y}, s.texto, f, s.tamanho * nx::serig::ESCALA, Tinta(a)(nx::serig::COR));
    }
    const QFont fe = fonte(letraDe(pl::TEXTO, QFont::DemiBold));
    for (const nx::Etiqueta& e : nx::ETIQUETAS()) {
        const Tinta t(m.aparenciaDaSerigrafia(e.texto, {e.x, e.y}));
        const double w = nx::larguraDaEtiqueta(e.texto);
        caixaArredondada(p, QRectF(e.x - w / 2, e.y - pl::ALTURA / 2, w, pl::ALTURA), pl::RAIO, t(pl::ETIQUETA_FUNDO));
        textoCentrado(p, {e.x, e.y}, q(e.texto), fe, t(pl::ETIQUETA_TEXTO));
    }
    const QFont fs = fonte(letraDe(pl::TEXTO, QFont::Bold));
    for (const nx::Selo& s : nx::SELOS()) {
        const Tinta t(m.aparenciaDaSerigrafia(s.texto, {s.x, s.y}));
        const double w = nx::larguraDoSelo(s.texto);
        caixaArredondada(p, QRectF(s.x - w / 2, s.y - pl::ALTURA / 2, w, pl::ALTURA), pl::RAIO, t(s.cor));
        textoCentrado(p, {s.x, s.y}, q(s.texto), fs, t(pl::SELO_TEXTO));
    }
    for (const nx::TextoFixo& tf : {nx::MARCA, nx::MODELO}) {
        const QFont f = fonte(letraDe(tf.tamanho, tf.leve ? QFont::Light : QFont::Normal, tf.espacamentoEm));
        textoCentrado(p, {tf.x, tf.y}, q(tf.texto), f, corDe(tf.cor));
    }
}

}  // namespace

void desenharSimbolo(QPainter& p, QPointF c, std::string_view s, double t, const QColor& cor) {
    p.setPen(Qt::NoPen);
    p.setBrush(cor);
    const double h = t * 0.72;  // a triangle's height
    const double w = h * 0.86;
    auto triangulo = [&](double x, bool direita) {
        QPolygonF tri;
        if (direita) {
            tri << QPointF(x, c.y() - h / 2) << QPointF(x + w, c.y()) << QPointF(x, c.y() + h / 2);
        } else {
            tri << QPointF(x + w, c.y() - h / 2) << QPointF(x, c.y()) << QPointF(x + w, c.y() + h / 2);
        }
        p.drawPolygon(tri);
    };
    auto barra = [&](double x, double largura) { p.drawRect(QRectF(x, c.y() - h / 2, largura, h)); };
    const double b = h * 0.22;  // a bar's width
    if (s == "▶" || s == "◀") {
        triangulo(c.x() - w / 2, s == "▶");
    } else if (s == "▶▶" || s == "◀◀") {
        triangulo(c.x() - w * 0.85, s == "▶▶");
        triangulo(c.x() - w * 0.15, s == "▶▶");
    } else if (s == "⏭") {
        triangulo(c.x() - w * 0.9, true);
        triangulo(c.x() - w * 0.3, true);
        barra(c.x() + w * 0.7 - b, b);
    } else if (s == "⏮") {
        barra(c.x() - w * 0.7, b);
        triangulo(c.x() - w * 0.7 + b, false);
        triangulo(c.x() - w * 0.1, false);
    } else if (s == "▶❚❚") {
        triangulo(c.x() - w * 1.05, true);
        barra(c.x() + w * 0.2, b);
        barra(c.x() + w * 0.2 + 2 * b, b);
    } else if (s == "⏏") {
        QPolygonF tri;
        tri << QPointF(c.x() - w * 0.6, c.y() + h * 0.05) << QPointF(c.x(), c.y() - h * 0.55)
            << QPointF(c.x() + w * 0.6, c.y() + h * 0.05);
        p.drawPolygon(tri);
        p.drawRect(QRectF(c.x() - w * 0.6, c.y() + h * 0.2, w * 1.2, b));
    } else {
        textoCentrado(p, c, q(s), fonte(letraDe(t, QFont::Bold)), cor);
    }
}

void desenharControleNXS2(QPainter& p, const Controle& l, const Tinta& t, bool comRotulo) {
    const QPointF c = qp(l.centro());
    const double r = l.circulo.r;
    const QRectF caixa = qr(l.caixa);
    switch (l.tipo) {
        case Tipo::grande:
            disco(p, c, r + tp::GRANDE_BORDA, t(tp::PRETO));
            disco(p, c, r - tp::GRANDE_CROMO, cromoClaro(c, r, t));
            disco(p, c, r - tp::GRANDE_MIOLO, t(tp::CROMO_ESCURO, tp::GRANDE_MIOLO_OPACIDADE));
            if (!comRotulo) break;
            if (l.rotulo == "CUE") {
                textoCentrado(p, c, q(l.rotulo), fonte(letraDe(nx::tamanhoDoRotuloGrande(l.rotulo), QFont::ExtraBold)),
                              t(tp::GRANDE_ROTULO));
            } else {
                desenharSimbolo(p, c, l.rotulo, nx::tamanhoDoRotuloGrande(l.rotulo), t(tp::GRANDE_ROTULO));
            }
            break;
        case Tipo::cromado:
            disco(p, c, r, cromoClaro(c, r, t));
            p.setPen(QPen(t(tp::PRETO), tp::CROMADO_BORDA));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(c, r, r);
            disco(p, c, r * tp::CROMADO_MIOLO, t(tp::CROMO_ESCURO, tp::CROMADO_MIOLO_OPACIDADE));
            if (comRotulo && !l.rotulo.empty())
                desenharSimbolo(p, c, l.rotulo, tp::CROMADO_SIMBOLO, t(tp::CROMADO_SIMBOLO_COR));
            break;
        case Tipo::cdomo:
            disco(p, c, r, domo(c, r, tp::CROMO_FUNDO_CLARO, tp::CROMO_FUNDO_ESCURO, t));
            break;
        case Tipo::domo:
            disco(p, c, r, domo(c, r, tp::DOMO_CLARO, tp::DOMO_ESCURO, t));
            break;
        case Tipo::anel:
            disco(p, c, r + tp::ANEL_FORA, cromoEscuro(c, r + tp::ANEL_FORA, t));
            disco(p, c, r, domo(c, r, tp::DOMO_CLARO, tp::DOMO_ESCURO, t));
            break;
        case Tipo::palido:
            disco(p, c, r + tp::ANEL_FORA, t(tp::PALIDO));
            disco(p, c, r, domo(c, r, tp::DOMO_CLARO, tp::DOMO_ESCURO, t));
            break;
        case Tipo::loop:
            disco(p, c, r + tp::LOOP_FORA, t(tp::PRETO));
            disco(p, c, r - tp::LOOP_ANEL, domo(c, r, tp::DOMO_CLARO, tp::DOMO_ESCURO, t));
            break;
        case Tipo::call:
            disco(p, c, r, cromoEscuro(c, r, t));
            if (comRotulo) desenharSimbolo(p, c, l.rotulo, tp::CALL_SIMBOLO, t(tp::CALL_SIMBOLO_COR));
            break;
        case Tipo::placa: {
            disco(p, c, r, cromoClaro(c, r, t));
            const double w = 2 * r - tp::PLACA_MENOS;
            caixaArredondada(p, QRectF(c.x() - w / 2, c.y() - tp::PLACA_ALTURA / 2, w, tp::PLACA_ALTURA), 2,
                             t(tp::PLACA_FUNDO));
            // The label is always in the light colour (the plate has no lamp of its own).
            if (comRotulo)
                textoCentrado(p, c, q(l.rotulo), fonte(letraDe(nx::tamanhoDoRotuloDaPlaca(l.rotulo), QFont::Bold)),
                              t(l.luz()));
            break;
        }
        case Tipo::fonte:
            caixaArredondada(p, caixa, tp::CAIXA_RAIO, t(tp::FONTE));
            if (comRotulo)
                textoCentrado(p, c, q(l.rotulo), fonte(letraDe(tp::FONTE_ROTULO, QFont::DemiBold)), corDoRotulo(l, t));
            break;
        case Tipo::topo:
            caixaArredondada(p, caixa, tp::CAIXA_RAIO, t(tp::TOPO));
            if (comRotulo)
                textoCentrado(p, c, q(l.rotulo), fonte(letraDe(tp::TOPO_ROTULO, QFont::DemiBold)), t(tp::ROTULO));
            break;
        case Tipo::pad: {
            caixaArredondada(p, caixa, tp::PAD_RAIO, t(tp::PAD));
            const double d = tp::PAD_DENTRO;
            caixaArredondada(p, caixa.adjusted(d, d, -d, -d), 2, t(tp::PRETO));
            if (comRotulo)
                textoCentrado(p, c, q(l.rotulo), fonte(letraDe(tp::FONTE_ROTULO + 2, QFont::Bold)), t(tp::ROTULO));
            break;
        }
        case Tipo::arco:
            p.setPen(Qt::NoPen);
            p.setBrush(t(tp::ARCO));
            p.drawPath(arco(l.quadrante));
            break;
        case Tipo::alavanca: {
            caixaArredondada(p, caixa, tp::ALAVANCA_RAIO, t(tp::ALAVANCA));
            const QRectF pega(caixa.left() + tp::ALAVANCA_RECUO, caixa.top() + tp::ALAVANCA_TOPO,
                              caixa.width() - 2 * tp::ALAVANCA_RECUO, tp::ALAVANCA_PEGA);
            caixaArredondada(p, pega, 3, cromoClaro(pega.center(), pega.height(), t));
            break;
        }
        case Tipo::ret:
            caixaArredondada(p, caixa, tp::CAIXA_RAIO, t(tp::RET));
            if (comRotulo) desenharRotuloDeDuasLinhas(p, l, t);
            break;
        case Tipo::moldura:
            caixaArredondada(p, caixa, tp::MOLDURA_RAIO, t(tp::MOLDURA));
            break;
        case Tipo::seletor:
            disco(p, c, r + tp::SELETOR_BORDA, t(tp::PRETO));
            disco(p, c, r, cromoClaro(c, r, t));
            disco(p, c, r * tp::SELETOR_MIOLO, t(tp::CROMO_ESCURO, tp::SELETOR_MIOLO_OPACIDADE));
            break;
        case Tipo::knob:
            disco(p, c, r + tp::KNOB_FORA, t(tp::PRETO));
            disco(p, c, r, domo(c, r, tp::DOMO_CLARO, tp::DOMO_ESCURO, t));
            disco(p, c, r * tp::KNOB_MIOLO, cromoEscuro(c, r * tp::KNOB_MIOLO, t));
            break;
    }
}

void desenharPonteiroNXS2(QPainter& p, const Controle& l, const Tinta& t, double valor) {
    const double r = l.circulo.r;
    ponteiroDeKnob(p, qp(l.centro()), r * tp::KNOB_PONTEIRO_ATE, r - tp::KNOB_PONTEIRO_DE,
                   devices::NXS2::anguloKnob(valor), tp::KNOB_PONTEIRO_LARGURA, t(tp::KNOB_PONTEIRO));
}

void desenharLampadaNXS2(QPainter& p, const Controle& l, double nivel, const Tinta& t) {
    const nx::Lampada tipo = nx::lampadaDe(l);
    if (tipo == nx::Lampada::nenhuma) return;
    const QColor luz = t(l.luz());
    if (tipo == nx::Lampada::led) {
        const devices::LookDeLampada look = devices::lookDoLedEm(nivel);
        QColor c = luz;
        c.setAlphaF(static_cast<float>(luz.alphaF() * look.opacidade));
        if (look.glow > 0.05) {
            QColor g = luz;
            g.setAlphaF(static_cast<float>(luz.alphaF() * 0.55 * nivel));
            haloCircular(p, qp(l.centro()), devices::kRaioLed, look.glow, g);
        }
        disco(p, qp(l.centro()), devices::kRaioLed, c);
        return;
    }
    const devices::LookDeLampada look = devices::lookDoAnelEm(nivel);
    QColor c = luz;
    c.setAlphaF(static_cast<float>(luz.alphaF() * look.opacidade));
    QPainterPath forma;
    double largura = 0;
    switch (l.tipo) {
        case Tipo::grande:
            largura = tp::GRANDE_ANEL;
            forma.addEllipse(qp(l.centro()), l.circulo.r, l.circulo.r);
            break;
        case Tipo::loop:
            largura = tp::LOOP_ANEL;
            forma.addEllipse(qp(l.centro()), l.circulo.r - tp::LOOP_ANEL / 2, l.circulo.r - tp::LOOP_ANEL / 2);
            break;
        case Tipo::pad: {
            largura = tp::PAD_CONTORNO;
            const double m = largura / 2;
            forma.addRoundedRect(qr(l.caixa).adjusted(m, m, -m, -m), tp::PAD_RAIO - m, tp::PAD_RAIO - m);
            break;
        }
        default: {
            largura = tp::MOLDURA_CONTORNO;
            const double m = largura / 2;
            forma.addRoundedRect(qr(l.caixa).adjusted(m, m, -m, -m), tp::MOLDURA_RAIO - m, tp::MOLDURA_RAIO - m);
            break;
        }
    }
    if (look.glow > 0.05) {
        QColor g = luz;
        g.setAlphaF(static_cast<float>(luz.alphaF() * 0.5 * nivel));
        halo(p, forma, look.glow, g);
    }
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(c, largura));
    p.drawPath(forma);
}

QRectF caixaDaLampadaNXS2(const Controle& l) {
    const nx::Lampada tipo = nx::lampadaDe(l);
    if (tipo == nx::Lampada::nenhuma) return {};
    if (tipo == nx::Lampada::led) {
        const double r = devices::kRaioLed + devices::lookDoLed(true).glow + 1;
        return {qp(l.centro()) - QPointF(r, r), QSizeF(2 * r, 2 * r)};
    }
    const double m = devices::lookDoAnel(true).glow + tp::GRANDE_ANEL / 2 + 1;
    const QRectF base = l.circular
                            ? QRectF(qp(l.centro()) - QPointF(l.circulo.r, l.circulo.r), QSizeF(2, 2) * l.circulo.r)
                            : qr(l.caixa);
    return base.adjusted(-m, -m, m, m);
}

void desenharPulsoNXS2(QPainter& p, const Controle& l, double raio) {
    halo(p, contorno(l), raio, QColor(255, 255, 255, 170));
}

void desenharCapaNXS2(QPainter& p, double y, const Tinta& t) {
    const QRectF capa(nx::FADER_X - nx::FADER_CAPA_LARGURA / 2, y - nx::FADER_CAPA_ALTURA / 2, nx::FADER_CAPA_LARGURA,
                      nx::FADER_CAPA_ALTURA);
    QLinearGradient g(capa.topLeft(), capa.bottomLeft());
    g.setColorAt(0, t(ej::CAPA_TOPO));
    g.setColorAt(1, t(ej::CAPA_BASE));
    caixaArredondada(p, capa, ej::CAPA_RAIO, g);
    QLinearGradient faixa(capa.topLeft(), capa.topLeft() + QPointF(0, capa.height() * 0.4));
    faixa.setColorAt(0, t(ej::CAPA_FAIXA));
    faixa.setColorAt(1, t(ej::CAPA_FAIXA, 0));
    caixaArredondada(p, capa.adjusted(2, 2, -2, -capa.height() * 0.55), ej::CAPA_RAIO, faixa);
    p.setPen(QPen(t(ej::CAPA_LINHA), ej::CAPA_LINHA_LARGURA));
    p.drawLine(QPointF(capa.left() + 3, y), QPointF(capa.right() - 3, y));
}

void desenharPartesFixasNXS2(QPainter& p, const devices::NXS2& m) {
    desenharCorpo(p);
    desenharBlocoDaTela(p);
    desenharPocosELinhas(p);
    // At rest: a new control's pulse is drawn over this layer while it lasts.
    auto emRepouso = [&](std::string_view id, devices::Elemento e) {
        return m.fases().fechado(id) ? m.aparenciaDe(id, e) : devices::Aparencia{};
    };
    desenharMolduraDoFaderNXS2(p, Tinta(emRepouso("tempo", devices::Elemento::controle)));
    desenharJogFixoNXS2(p, Tinta(emRepouso("jog", devices::Elemento::jogPlayer)));
    // Controls at rest, their lamps dark: a frame lays only the lit ones over them.
    for (const Controle& l : nx::CONTROLES()) {
        const devices::Aparencia a = m.fases().fechado(l.id) ? m.aparenciaDe(l.id) : devices::Aparencia{};
        desenharControleNXS2(p, l, Tinta(a), a.rotuloVisivel);
        desenharLampadaNXS2(p, l, 0, Tinta(a));
    }
    desenharImpressos(p, m);
}

}  // namespace zunda::app
