#include "app/cabine/DesenhoNXS2.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QString>
#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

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
    return cromo(c, r, t(tp::kCromoClaro), t(tp::kCromoEscuro));
}
QBrush cromoEscuro(QPointF c, double r, const Tinta& t) {
    return cromo(c, r, t(tp::kCromoFundoClaro), t(tp::kCromoFundoEscuro));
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
    const QPointF c = qp(nx::kArcoCentro);
    QPainterPath path;
    const int passos = 16;
    auto ponto = [&](double r, double a) { return c + QPointF(sx * r * std::cos(a), sy * r * std::sin(a)); };
    for (int i = 0; i <= passos; ++i) {
        const double a = nx::kArcoAnguloDe + (nx::kArcoAnguloAte - nx::kArcoAnguloDe) * i / passos;
        const QPointF pt = ponto(nx::kArcoRaioExterno, a);
        if (i == 0) {
            path.moveTo(pt);
        } else {
            path.lineTo(pt);
        }
    }
    for (int i = passos; i >= 0; --i) {
        const double a = nx::kArcoAnguloDe + (nx::kArcoAnguloAte - nx::kArcoAnguloDe) * i / passos;
        path.lineTo(ponto(nx::kArcoRaioInterno, a));
    }
    path.closeSubpath();
    return path;
}

// How far beyond its row's radius a round control's body reaches.
double alemDoRaio(Tipo t) {
    switch (t) {
        case Tipo::grande:
        case Tipo::seletor:
            return tp::kGrandeBorda;
        case Tipo::anel:
        case Tipo::palido:
        case Tipo::loop:
            return tp::kAnelFora;
        case Tipo::knob:
            return tp::kKnobFora;
        default:
            return 0;
    }
}

double raioDaCaixa(Tipo t) {
    switch (t) {
        case Tipo::pad:
            return tp::kPadRaio;
        case Tipo::alavanca:
            return tp::kAlavancaRaio;
        case Tipo::moldura:
            return tp::kMolduraRaio;
        default:
            return tp::kCaixaRaio;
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

// A label grown to stay readable when the player is drawn small, never wider
// than `largura` (the key or plate it is printed on) nor past `aumentoMaximo`.
QFont fonteLegivel(const QPainter& p, const QString& texto, Letra l, double largura, double aumentoMaximo = 2) {
    const double w = larguraDoTexto(texto, fonte(l));
    const double cabe = w > 0 ? largura / w : aumentoMaximo;
    l.tamanho = tamanhoLegivel(p, l.tamanho, std::min(aumentoMaximo, cabe));
    return fonte(l);
}

// A plate's label, dark at rest and lit by the lamp layer: one size for both.
QFont fonteDaPlaca(const QPainter& p, const Controle& l, double larguraDaPlaca) {
    return fonteLegivel(p, q(l.rotulo), letraDe(nx::tamanhoDoRotuloDaPlaca(l.rotulo), QFont::Bold), larguraDaPlaca - 4,
                        tp::kPlacaAltura / nx::tamanhoDoRotuloDaPlaca(l.rotulo));
}

QColor corDoRotulo(const Controle& l, const Tinta& t) {
    return l.luzDada.empty() ? t(tp::kRotulo) : t(l.luzDada);
}

void desenharRotuloDeDuasLinhas(QPainter& p, const Controle& l, const Tinta& t) {
    const std::string_view r = l.rotulo;
    const auto quebra = r.find('\n');
    const QPointF c = qp(l.centro());
    const double largura = l.caixa.largura() * 0.9;
    if (quebra == std::string_view::npos) {
        textoCentrado(p, c, q(r), fonteLegivel(p, q(r), letraDe(tp::kRetRotulo, QFont::DemiBold), largura),
                      t(tp::kRotulo));
        return;
    }
    // Both lines share one size, and the two lines keep their spacing: they grow only across.
    const QString maior =
        r.substr(0, quebra).size() >= r.substr(quebra + 1).size() ? q(r.substr(0, quebra)) : q(r.substr(quebra + 1));
    const QFont f = fonteLegivel(p, maior, letraDe(tp::kRetRotulo, QFont::DemiBold), largura, 1.2);
    textoCentrado(p, c + QPointF(0, -tp::kRetAcima), q(r.substr(0, quebra)), f, t(tp::kRotulo));
    textoCentrado(p, c + QPointF(0, tp::kRetAbaixo), q(r.substr(quebra + 1)), f, t(tp::kRotulo));
}

void desenharCorpo(QPainter& p) {
    const QRectF corpo(0, 0, nx::kLargura, nx::kAltura);
    QLinearGradient g(0, 0, 0, nx::kAltura);
    g.setColorAt(0, corDe(ej::kCorpoTopo));
    g.setColorAt(1, corDe(ej::kCorpoBase));
    p.setPen(QPen(corDe(ej::kCorpoBorda), ej::kCorpoBordaLargura));
    p.setBrush(g);
    const double meia = ej::kCorpoBordaLargura / 2;
    p.drawRoundedRect(corpo.adjusted(meia, meia, -meia, -meia), ej::kCorpoRaio, ej::kCorpoRaio);
    // A faint highlight near the upper left.
    QRadialGradient luz(QPointF(nx::kLargura * 0.15, nx::kAltura * 0.08), nx::kLargura * 0.7);
    luz.setColorAt(0, corDe("#ffffff", ej::kCorpoReflexo));
    luz.setColorAt(1, corDe("#ffffff", 0));
    p.setPen(Qt::NoPen);
    p.setBrush(luz);
    p.drawRoundedRect(corpo.adjusted(2, 2, -2, -2), ej::kCorpoRaio, ej::kCorpoRaio);
    // The grooves down the body, each with a lit lip beside it.
    for (double x : nx::kSulcoX) {
        p.setPen(QPen(corDe(ej::kSulco), ej::kSulcoLargura, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(x, nx::kSulcoY0), QPointF(x, nx::kSulcoY1));
        p.setPen(QPen(corDe(ej::kSulcoLuz), 1));
        p.drawLine(QPointF(x + ej::kSulcoLargura / 2 + 0.5, nx::kSulcoY0),
                   QPointF(x + ej::kSulcoLargura / 2 + 0.5, nx::kSulcoY1));
    }
}

void desenharBlocoDaTela(QPainter& p) {
    const QRectF bloco = qr(nx::BLOCO_TELA);
    QLinearGradient g(bloco.topLeft(), bloco.bottomLeft());
    g.setColorAt(0, corDe(ej::kBlocoTopo));
    g.setColorAt(1, corDe(ej::kBlocoBase));
    caixaArredondada(p, bloco, ej::kBlocoRaio, g);
    QLinearGradient faixa(bloco.topLeft(), bloco.topLeft() + QPointF(0, ej::kBlocoFaixaAltura));
    faixa.setColorAt(0, corDe("#ffffff", ej::kBlocoFaixaOpacidade));
    faixa.setColorAt(1, corDe("#ffffff", 0));
    caixaArredondada(p, QRectF(bloco.left(), bloco.top(), bloco.width(), ej::kBlocoFaixaAltura), ej::kBlocoRaio, faixa);
    p.setPen(Qt::NoPen);
    p.setBrush(corDe(ej::kLcdMolduraCor));
    const double m = nx::kLcdMoldura;
    p.drawRoundedRect(qr(nx::LCD).adjusted(-m, -m, m, m), 3, 3);
    caixaArredondada(p, qr(nx::PAINEL_SELETOR), ej::kSeletorPlacaRaio, corDe(ej::kSeletorPlaca));
}

void desenharPocosELinhas(QPainter& p) {
    p.setPen(Qt::NoPen);
    p.setBrush(corDe(ej::kPoco));
    for (const nx::Poco& poco : nx::POCOS) {
        const QRectF r = qr(poco.caixa.crescida(poco.margem));
        const double raio = std::min(r.width(), r.height()) / 2;  // fully rounded ends
        p.drawRoundedRect(r, raio, raio);
    }
    p.setBrush(Qt::NoBrush);
    p.setPen(
        QPen(corDe(ej::kLinha, ej::kLinhaOpacidade), ej::kLinhaLargura, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    for (const nx::Linha& l : nx::LINHAS) {
        QPolygonF poli;
        for (int i = 0; i < l.n; ++i)
            poli << qp(l.pontos[static_cast<std::size_t>(i)]);
        p.drawPolyline(poli);
    }
}

}  // namespace

void desenharMolduraDoFaderNXS2(QPainter& p, const Tinta& t) {
    caixaArredondada(p, qr(nx::FADER_MOLDURA), ej::kFaderMolduraRaio, t(ej::kFaderMolduraCor));
    caixaArredondada(p, qr(nx::kFaderFenda), nx::kFaderFenda.largura() / 2, t(ej::kFaderFendaCor));
    p.setPen(QPen(t(ej::kFaderCentro, ej::kFaderCentroOpacidade), ej::kFaderCentroLargura));
    p.drawLine(QPointF(nx::FADER_MOLDURA.x0 + 4, nx::kFaderLinhaCentroY),
               QPointF(nx::FADER_MOLDURA.x1 - 4, nx::kFaderLinhaCentroY));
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

}  // namespace

const std::vector<double>& folgaDosImpressosNXS2() {
    static const std::vector<double> folgas = [] {
        const auto serig = nx::SERIG();
        struct Medida {
            double meiaLargura, meiaAltura;
        };
        std::vector<Medida> medidas;
        for (const nx::TextoSerig& s : serig) {
            const double t = s.tamanho * nx::serig::kEscala;
            const QFont f = fonte(letraDe(t, QFont::Medium, nx::serig::kEspacamentoEm));
            medidas.push_back({larguraDoTexto(q(s.texto), f) / 2, t * 0.38});
        }
        std::vector<double> r(serig.size(), 1.5);
        for (std::size_t i = 0; i < serig.size(); ++i) {
            for (std::size_t j = i + 1; j < serig.size(); ++j) {
                const double dx = std::abs(serig[i].x - serig[j].x);
                const double dy = std::abs(serig[i].y - serig[j].y);
                const double largura = medidas[i].meiaLargura + medidas[j].meiaLargura;
                const double altura = medidas[i].meiaAltura + medidas[j].meiaAltura;
                if (dx >= largura * 1.5 + 3 || dy >= altura * 1.5 + 3) continue;  // apart even at the most
                // They meet on the side that leaves more room.
                const double lado = dy < altura ? (dx - 3) / largura : 0;
                const double cima = dx < largura ? (dy - 2) / altura : 0;
                const double cabe = std::max({lado, cima, 1.0});
                r[i] = std::min(r[i], cabe);
                r[j] = std::min(r[j], cabe);
            }
        }
        return r;
    }();
    return folgas;
}

namespace {

void desenharImpressos(QPainter& p, const devices::NXS2& m) {
    namespace pl = devices::nxs2::placa;
    // A handful of sizes serve every printed text; drawn small, each grows as
    // far as its neighbours leave room.
    std::map<double, QFont> fontes;
    const std::vector<double>& folgas = folgaDosImpressosNXS2();
    for (std::size_t i = 0; i < nx::SERIG().size(); ++i) {
        const nx::TextoSerig& s = nx::SERIG()[i];
        const devices::Aparencia a = m.aparenciaDaSerigrafia(s.texto, {s.x, s.y});
        const double tamanho = tamanhoLegivel(p, s.tamanho * nx::serig::kEscala, folgas[i]);
        auto it = fontes.find(tamanho);
        if (it == fontes.end())
            it = fontes.emplace(tamanho, fonte(letraDe(tamanho, QFont::Medium, nx::serig::kEspacamentoEm))).first;
        textoImpresso(p, {s.x, s.y}, s.texto, it->second, tamanho, Tinta(a)(nx::serig::kCor));
    }
    // Plates keep their size; their texts grow as far as the plate holds them.
    for (const nx::Etiqueta& e : nx::ETIQUETAS()) {
        const Tinta t(m.aparenciaDaSerigrafia(e.texto, {e.x, e.y}));
        const double w = nx::larguraDaEtiqueta(e.texto);
        caixaArredondada(p, QRectF(e.x - w / 2, e.y - pl::kAltura / 2, w, pl::kAltura), pl::kRaio,
                         t(pl::kEtiquetaFundo));
        textoCentrado(
            p, {e.x, e.y}, q(e.texto),
            fonteLegivel(p, q(e.texto), letraDe(pl::kTexto, QFont::DemiBold), w - 6, pl::kAltura / pl::kTexto),
            t(pl::kEtiquetaTexto));
    }
    for (const nx::Selo& s : nx::SELOS()) {
        const Tinta t(m.aparenciaDaSerigrafia(s.texto, {s.x, s.y}));
        const double w = nx::larguraDoSelo(s.texto);
        caixaArredondada(p, QRectF(s.x - w / 2, s.y - pl::kAltura / 2, w, pl::kAltura), pl::kRaio, t(s.cor));
        textoCentrado(p, {s.x, s.y}, q(s.texto),
                      fonteLegivel(p, q(s.texto), letraDe(pl::kTexto, QFont::Bold), w - 6, pl::kAltura / pl::kTexto),
                      t(pl::kSeloTexto));
    }
    for (const nx::TextoFixo& tf : {nx::kMarca, nx::kModelo}) {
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
            disco(p, c, r + tp::kGrandeBorda, t(tp::kPreto));
            disco(p, c, r - tp::kGrandeCromo, cromoClaro(c, r, t));
            disco(p, c, r - tp::kGrandeMiolo, t(tp::kCromoEscuro, tp::kGrandeMioloOpacidade));
            if (!comRotulo) break;
            if (l.rotulo == "CUE") {
                textoCentrado(p, c, q(l.rotulo),
                              fonteLegivel(p, q(l.rotulo),
                                           letraDe(nx::tamanhoDoRotuloGrande(l.rotulo), QFont::ExtraBold), r * 1.5),
                              t(tp::kGrandeRotulo));
            } else {
                desenharSimbolo(p, c, l.rotulo, nx::tamanhoDoRotuloGrande(l.rotulo), t(tp::kGrandeRotulo));
            }
            break;
        case Tipo::cromado:
            disco(p, c, r, cromoClaro(c, r, t));
            p.setPen(QPen(t(tp::kPreto), tp::kCromadoBorda));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(c, r, r);
            disco(p, c, r * tp::kCromadoMiolo, t(tp::kCromoEscuro, tp::kCromadoMioloOpacidade));
            if (comRotulo && !l.rotulo.empty())
                desenharSimbolo(p, c, l.rotulo, tp::kCromadoSimbolo, t(tp::kCromadoSimboloCor));
            break;
        case Tipo::cdomo:
            disco(p, c, r, domo(c, r, tp::kCromoFundoClaro, tp::kCromoFundoEscuro, t));
            break;
        case Tipo::domo:
            disco(p, c, r, domo(c, r, tp::kDomoClaro, tp::kDomoEscuro, t));
            break;
        case Tipo::anel:
            disco(p, c, r + tp::kAnelFora, cromoEscuro(c, r + tp::kAnelFora, t));
            disco(p, c, r, domo(c, r, tp::kDomoClaro, tp::kDomoEscuro, t));
            break;
        case Tipo::palido:
            disco(p, c, r + tp::kAnelFora, t(tp::kPalido));
            disco(p, c, r, domo(c, r, tp::kDomoClaro, tp::kDomoEscuro, t));
            break;
        case Tipo::loop:
            disco(p, c, r + tp::kLoopFora, t(tp::kPreto));
            disco(p, c, r - tp::kLoopAnel, domo(c, r, tp::kDomoClaro, tp::kDomoEscuro, t));
            break;
        case Tipo::call:
            disco(p, c, r, cromoEscuro(c, r, t));
            if (comRotulo) desenharSimbolo(p, c, l.rotulo, tp::kCallSimbolo, t(tp::kCallSimboloCor));
            break;
        case Tipo::placa: {
            disco(p, c, r, cromoClaro(c, r, t));
            const double w = 2 * r - tp::kPlacaMenos;
            caixaArredondada(p, QRectF(c.x() - w / 2, c.y() - tp::kPlacaAltura / 2, w, tp::kPlacaAltura), 2,
                             t(tp::kPlacaFundo));
            // Dark at rest; the lamp layer lights the label in its colour.
            if (comRotulo) textoCentrado(p, c, q(l.rotulo), fonteDaPlaca(p, l, w), t(nx::kPlacaApagada));
            break;
        }
        case Tipo::fonte:
            caixaArredondada(p, caixa, tp::kCaixaRaio, t(tp::kFonte));
            if (comRotulo)
                textoCentrado(
                    p, c, q(l.rotulo),
                    fonteLegivel(p, q(l.rotulo), letraDe(tp::kFonteRotulo, QFont::DemiBold), caixa.width() - 4),
                    corDoRotulo(l, t));
            break;
        case Tipo::topo:
            caixaArredondada(p, caixa, tp::kCaixaRaio, t(tp::kTopo));
            if (comRotulo)
                textoCentrado(
                    p, c, q(l.rotulo),
                    fonteLegivel(p, q(l.rotulo), letraDe(tp::kTopoRotulo, QFont::DemiBold), caixa.width() - 4),
                    t(tp::kRotulo));
            break;
        case Tipo::pad: {
            caixaArredondada(p, caixa, tp::kPadRaio, t(tp::kPad));
            const double d = tp::kPadDentro;
            caixaArredondada(p, caixa.adjusted(d, d, -d, -d), 2, t(tp::kPreto));
            if (comRotulo)
                textoCentrado(
                    p, c, q(l.rotulo),
                    fonteLegivel(p, q(l.rotulo), letraDe(tp::kFonteRotulo + 2, QFont::Bold), caixa.width() - 2 * d - 4),
                    t(tp::kRotulo));
            break;
        }
        case Tipo::arco:
            p.setPen(Qt::NoPen);
            p.setBrush(t(tp::kArco));
            p.drawPath(arco(l.quadrante));
            break;
        case Tipo::alavanca: {
            caixaArredondada(p, caixa, tp::kAlavancaRaio, t(tp::kAlavanca));
            const QRectF pega(caixa.left() + tp::kAlavancaRecuo, caixa.top() + tp::kAlavancaTopo,
                              caixa.width() - 2 * tp::kAlavancaRecuo, tp::kAlavancaPega);
            caixaArredondada(p, pega, 3, cromoClaro(pega.center(), pega.height(), t));
            break;
        }
        case Tipo::ret:
            caixaArredondada(p, caixa, tp::kCaixaRaio, t(tp::kRet));
            if (comRotulo) desenharRotuloDeDuasLinhas(p, l, t);
            break;
        case Tipo::moldura:
            caixaArredondada(p, caixa, tp::kMolduraRaio, t(tp::kMoldura));
            break;
        case Tipo::seletor:
            disco(p, c, r + tp::kSeletorBorda, t(tp::kPreto));
            disco(p, c, r, cromoClaro(c, r, t));
            disco(p, c, r * tp::kSeletorMiolo, t(tp::kCromoEscuro, tp::kSeletorMioloOpacidade));
            break;
        case Tipo::knob:
            disco(p, c, r + tp::kKnobFora, t(tp::kPreto));
            disco(p, c, r, domo(c, r, tp::kDomoClaro, tp::kDomoEscuro, t));
            disco(p, c, r * tp::kKnobMiolo, cromoEscuro(c, r * tp::kKnobMiolo, t));
            break;
    }
}

void desenharPonteiroNXS2(QPainter& p, const Controle& l, const Tinta& t, double valor) {
    const double r = l.circulo.r;
    ponteiroDeKnob(p, qp(l.centro()), r * tp::kKnobPonteiroAte, r - tp::kKnobPonteiroDe,
                   devices::NXS2::anguloKnob(valor), tp::kKnobPonteiroLargura, t(tp::kKnobPonteiro));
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
    if (tipo == nx::Lampada::placa) {
        // The plate's label lit in its colour, the plate tinted and glowing around it.
        const devices::LookDeLampada look = devices::lookDoAnelEm(nivel);
        const QRectF placa = caixaDaPlacaNXS2(l);
        QPainterPath forma;
        forma.addRoundedRect(placa, 2, 2);
        if (look.glow > 0.05) {
            QColor g = luz;
            g.setAlphaF(static_cast<float>(luz.alphaF() * 0.45 * nivel));
            halo(p, forma, look.glow, g);
        }
        QColor fundo = luz;
        fundo.setAlphaF(static_cast<float>(luz.alphaF() * 0.22 * look.opacidade));
        p.setPen(Qt::NoPen);
        p.setBrush(fundo);
        p.drawPath(forma);
        QColor rotulo = luz;
        rotulo.setAlphaF(static_cast<float>(luz.alphaF() * look.opacidade));
        textoCentrado(p, qp(l.centro()), q(l.rotulo), fonteDaPlaca(p, l, placa.width()), rotulo);
        return;
    }
    const devices::LookDeLampada look = devices::lookDoAnelEm(nivel);
    QColor c = luz;
    c.setAlphaF(static_cast<float>(luz.alphaF() * look.opacidade));
    QPainterPath forma;
    double largura = 0;
    switch (l.tipo) {
        case Tipo::grande:
            largura = tp::kGrandeAnel;
            forma.addEllipse(qp(l.centro()), l.circulo.r, l.circulo.r);
            break;
        case Tipo::loop:
            largura = tp::kLoopAnel;
            forma.addEllipse(qp(l.centro()), l.circulo.r - tp::kLoopAnel / 2, l.circulo.r - tp::kLoopAnel / 2);
            break;
        case Tipo::pad: {
            largura = tp::kPadContorno;
            const double m = largura / 2;
            forma.addRoundedRect(qr(l.caixa).adjusted(m, m, -m, -m), tp::kPadRaio - m, tp::kPadRaio - m);
            break;
        }
        default: {
            largura = tp::kMolduraContorno;
            const double m = largura / 2;
            forma.addRoundedRect(qr(l.caixa).adjusted(m, m, -m, -m), tp::kMolduraRaio - m, tp::kMolduraRaio - m);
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

QRectF caixaDaPlacaNXS2(const Controle& l) {
    const double w = 2 * l.circulo.r - tp::kPlacaMenos;
    const QPointF c = qp(l.centro());
    return {c.x() - w / 2, c.y() - tp::kPlacaAltura / 2, w, tp::kPlacaAltura};
}

QRectF caixaDaLampadaNXS2(const Controle& l) {
    const nx::Lampada tipo = nx::lampadaDe(l);
    if (tipo == nx::Lampada::nenhuma) return {};
    if (tipo == nx::Lampada::led) {
        const double r = devices::kRaioLed + devices::lookDoLed(true).glow + 1;
        return {qp(l.centro()) - QPointF(r, r), QSizeF(2 * r, 2 * r)};
    }
    const double m = devices::lookDoAnel(true).glow + tp::kGrandeAnel / 2 + 1;
    if (tipo == nx::Lampada::placa) return caixaDaPlacaNXS2(l).adjusted(-m, -m, m, m);
    const QRectF base = l.circular
                            ? QRectF(qp(l.centro()) - QPointF(l.circulo.r, l.circulo.r), QSizeF(2, 2) * l.circulo.r)
                            : qr(l.caixa);
    return base.adjusted(-m, -m, m, m);
}

void desenharPulsoNXS2(QPainter& p, const Controle& l, double raio) {
    halo(p, contorno(l), raio, QColor(255, 255, 255, 170));
}

void desenharCapaNXS2(QPainter& p, double y, const Tinta& t) {
    const QRectF capa(nx::kFaderX - nx::kFaderCapaLargura / 2, y - nx::kFaderCapaAltura / 2, nx::kFaderCapaLargura,
                      nx::kFaderCapaAltura);
    QLinearGradient g(capa.topLeft(), capa.bottomLeft());
    g.setColorAt(0, t(ej::kCapaTopo));
    g.setColorAt(1, t(ej::kCapaBase));
    caixaArredondada(p, capa, ej::kCapaRaio, g);
    QLinearGradient faixa(capa.topLeft(), capa.topLeft() + QPointF(0, capa.height() * 0.4));
    faixa.setColorAt(0, t(ej::kCapaFaixa));
    faixa.setColorAt(1, t(ej::kCapaFaixa, 0));
    caixaArredondada(p, capa.adjusted(2, 2, -2, -capa.height() * 0.55), ej::kCapaRaio, faixa);
    p.setPen(QPen(t(ej::kCapaLinha), ej::kCapaLinhaLargura));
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
