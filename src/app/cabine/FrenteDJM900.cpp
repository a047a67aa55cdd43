#include "app/cabine/FrenteDJM900.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

#include "app/cabine/Desenho.h"
#include "app/cabine/PartesDJM900.h"
#include "devices/DJM900.h"
#include "devices/DesenhoDJM900.h"
#include "devices/QuadroDJM900.h"

namespace zunda::app {

namespace djm = devices::djm;
using devices::Elemento;
using djm::Tipo;

namespace {

constexpr double kMargemDaTela = 1.6;
// At least this much (mm) between a line's two fields.
constexpr double kEntreCampos = 1.2;
constexpr double kGlowPulsoMax = 2;  // mm at the middle of a pulse

double numero(const devices::DJM900& m, const djm::Entrada& e) {
    const devices::Valor v = m.valor(e.id, e.canal ? e.canal : 1);
    const double* d = devices::comoNumero(v);
    return d ? *d : 0;
}

LookDoControle lookDe(const devices::DJM900& m, const djm::Entrada& e) {
    LookDoControle look = LookDoControle::de(m.aparenciaDe(e));
    if (e.id == "fxbeat") look.brilho *= m.brilhoDoBotao(e);  // a refused BEAT button dims
    return look;
}

const std::string& campo(const devices::TelaFx& t, std::string_view nome) {
    if (nome == "efeito") return t.efeito;
    if (nome == "canal") return t.canal;
    if (nome == "bpm") return t.bpm;
    if (nome == "modo") return t.modo;
    if (nome == "passo") return t.passo;
    return t.parametro;
}

}  // namespace

bool lookEstavel(const devices::DJM900& m, const djm::Entrada& e) {
    return lookDe(m, e).estavel();
}

void pintarControle(QPainter& p, const devices::DJM900& m, const djm::Entrada& e, double luz, bool ligado) {
    const LookDoControle look = lookDe(m, e);
    if (!look.estavel()) {
        pintarGlowDoControle(p, e, look.glow, look.glow / kGlowPulsoMax);
        pintarCorpo(p, e, look);
    }
    switch (e.tipo) {
        case Tipo::knob:
            pintarCapaDoKnob(p, e, numero(m, e), look);
            break;
        case Tipo::seletor:
            pintarBarraDoSeletor(p, e, m.posicaoDe(e), look);
            break;
        case Tipo::chave:
            pintarAlavanca(p, e, m.posicaoDe(e), look);
            break;
        case Tipo::fader:
        case Tipo::crossfader:
            pintarCapaDoFader(p, e, numero(m, e), look);
            break;
        case Tipo::botao:
        case Tipo::botaoRedondo:
            pintarLente(p, e, {luz, ligado}, look);
            break;
    }
}

void pintarMedidor(QPainter& p, double x, int acesos, bool ligado, double opacidade) {
    const auto& cores = djm::CORES_DOS_SEGMENTOS();
    QColor apagado = corDe(ligado ? djm::kSegmentoApagado : djm::kSegmentoSemEnergia);
    apagado.setAlphaF(static_cast<float>(opacidade));
    p.setPen(Qt::NoPen);
    for (int i = 0; i < static_cast<int>(djm::SEGMENTOS.size()); ++i) {
        const devices::Caixa c = djm::caixaDoSegmento(x, i);
        const QRectF r(c.x0, c.y0, c.largura(), c.altura());
        if (i < acesos) {
            QColor tom = corDe(cores[static_cast<std::size_t>(i)]);
            QColor halo = tom;
            halo.setAlphaF(static_cast<float>(0.28 * opacidade));
            p.setBrush(halo);
            p.drawRect(r.adjusted(-0.35, -0.3, 0.35, 0.3));
            tom.setAlphaF(static_cast<float>(opacidade));
            p.setBrush(tom);
        } else {
            p.setBrush(apagado);
        }
        p.drawRect(r);
    }
}

void pintarLampadaMic(QPainter& p, const devices::DJM900& m, const devices::QuadroDJM900& q) {
    const double opacidade = m.aparenciaDe("micon", Elemento::lampadaMic).opacidade;
    const QPointF c(djm::kLampadaMic.x, djm::kLampadaMic.y);
    QColor tom = corDe(djm::kLampadaMicCor);
    if (q.micAceso && q.ligado) {
        QColor halo = tom;
        halo.setAlphaF(static_cast<float>(0.6 * opacidade));
        haloCircular(p, c, djm::kLampadaMicRaio, 1.2, halo);
    } else {
        tom = q.ligado ? QColor("#3a1512") : corDe(devices::kLenteSemEnergia);
    }
    tom.setAlphaF(static_cast<float>(opacidade));
    p.setPen(Qt::NoPen);
    p.setBrush(tom);
    p.drawEllipse(c, djm::kLampadaMicRaio, djm::kLampadaMicRaio);
}

LinhaDaTela arrumarLinhaDaTela(const devices::TelaFx& tela, int linha) {
    const double largura = djm::kTelaFx.largura() - 2 * kMargemDaTela;
    const djm::CampoDaTela& esq = djm::kCamposDaTela[static_cast<std::size_t>(2 * linha)];
    const djm::CampoDaTela& dir = djm::kCamposDaTela[static_cast<std::size_t>(2 * linha + 1)];
    LinhaDaTela l;
    l.textoEsq = QString::fromStdString(campo(tela, esq.campo));
    l.textoDir = QString::fromStdString(campo(tela, dir.campo));
    l.y = djm::yDaLinhaDaTela(linha);
    l.fonteDir = fonteDoMixer(dir.tamanho * djm::kLargura, {.negrito = dir.negrito, .mono = dir.mono});
    const double wDir = larguraDoTexto(l.textoDir, l.fonteDir);
    // A long left field ("REVERB", "+50%") shrinks rather than run into the
    // right one. Only the size: a condensed width is not in every font, and
    // Qt measures a stretch it then does not draw.
    const EstiloDoTexto letraEsq{.negrito = esq.negrito, .mono = esq.mono};
    double tamEsq = esq.tamanho * djm::kLargura;
    const double cabe = largura - wDir - kEntreCampos;
    // Font sizes are whole pixels: shrink until it measures as fitting.
    for (int i = 0; i < 6; ++i) {
        const double w = larguraDoTexto(l.textoEsq, fonteDoMixer(tamEsq, letraEsq));
        if (w <= cabe) break;
        tamEsq *= std::max(0.3, 0.97 * cabe / w);
    }
    l.fonteEsq = fonteDoMixer(tamEsq, letraEsq);
    l.x0 = djm::kTelaFx.x0 + kMargemDaTela;
    l.x1 = djm::kTelaFx.x1 - kMargemDaTela;
    l.corEsq = corDe(esq.campo == "efeito" && tela.efeitoAceso ? djm::kEfeitoAceso : esq.cor);
    l.corDir = corDe(dir.cor);
    return l;
}

void pintarTextoDaTela(QPainter& p, const devices::TelaFx& tela) {
    for (int linha = 0; linha < 3; ++linha) {
        const LinhaDaTela l = arrumarLinhaDaTela(tela, linha);
        // A soft amber glow under the text.
        QColor ambar = corDe(djm::kTextoDaTela);
        ambar.setAlphaF(0.22f);
        for (double d : {-0.18, 0.18}) {
            textoAlinhado(p, {l.x0 + d, l.y}, l.textoEsq, l.fonteEsq, ambar, Qt::AlignLeft);
            textoAlinhado(p, {l.x1 + d, l.y}, l.textoDir, l.fonteDir, ambar, Qt::AlignRight);
        }
        textoAlinhado(p, {l.x0, l.y}, l.textoEsq, l.fonteEsq, l.corEsq, Qt::AlignLeft);
        textoAlinhado(p, {l.x1, l.y}, l.textoDir, l.fonteDir, l.corDir, Qt::AlignRight);
    }
}

}  // namespace zunda::app
