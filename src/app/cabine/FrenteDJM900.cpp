#include "app/cabine/FrenteDJM900.h"

#include <QPainter>
#include <algorithm>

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

void pintarTextoDaTela(QPainter& p, const devices::TelaFx& tela) {
    const double largura = djm::kTelaFx.largura() - 2 * kMargemDaTela;
    for (std::size_t linha = 0; linha < 3; ++linha) {
        const djm::CampoDaTela& esq = djm::kCamposDaTela[2 * linha];
        const djm::CampoDaTela& dir = djm::kCamposDaTela[2 * linha + 1];
        const QString textoEsq = QString::fromStdString(campo(tela, esq.campo));
        const QString textoDir = QString::fromStdString(campo(tela, dir.campo));
        const double y = djm::yDaLinhaDaTela(static_cast<int>(linha));
        const EstiloDoTexto letraDir{.negrito = dir.negrito, .mono = dir.mono};
        const double tamEsq = esq.tamanho * djm::kLargura, tamDir = dir.tamanho * djm::kLargura;
        const double wDir = larguraDoTexto(textoDir, fonteDoMixer(tamDir, letraDir));
        // A long left field narrows rather than run into the right one.
        EstiloDoTexto letraEsq{.negrito = esq.negrito, .mono = esq.mono};
        const double cabe = largura - wDir - 1.2;
        const double wEsq = larguraDoTexto(textoEsq, fonteDoMixer(tamEsq, letraEsq));
        if (wEsq > cabe && wEsq > 0) letraEsq.largura = std::max(0.5, cabe / wEsq);
        QColor corEsq = corDe(esq.cor);
        if (esq.campo == "efeito" && tela.efeitoAceso) corEsq = corDe(djm::kEfeitoAceso);
        // A soft amber glow under the text.
        QColor ambar = corDe(djm::kTextoDaTela);
        ambar.setAlphaF(0.22f);
        const double x0 = djm::kTelaFx.x0 + kMargemDaTela, x1 = djm::kTelaFx.x1 - kMargemDaTela;
        for (double d : {-0.18, 0.18}) {
            textoAlinhado(p, {x0 + d, y}, textoEsq, fonteDoMixer(tamEsq, letraEsq), ambar, Qt::AlignLeft);
            textoAlinhado(p, {x1 + d, y}, textoDir, fonteDoMixer(tamDir, letraDir), ambar, Qt::AlignRight);
        }
        textoAlinhado(p, {x0, y}, textoEsq, fonteDoMixer(tamEsq, letraEsq), corEsq, Qt::AlignLeft);
        textoAlinhado(p, {x1, y}, textoDir, fonteDoMixer(tamDir, letraDir), corDe(dir.cor), Qt::AlignRight);
    }
}

}  // namespace zunda::app
