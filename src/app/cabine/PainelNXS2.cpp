#include "app/cabine/PainelNXS2.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "app/cabine/DesenhoDaTelaNXS2.h"
#include "app/cabine/DesenhoDoJogNXS2.h"
#include "app/cabine/DesenhoNXS2.h"
#include "devices/TabelasNXS2.h"

namespace zunda::app {

namespace {
namespace nx = devices::nxs2;
using devices::Elemento;
constexpr int kLinhasPorCopia = 64;
}  // namespace

PainelNXS2::PainelNXS2(devices::NXS2& modelo, QWidget* pai) : PainelComPonteiros(pai), m_(modelo) {
    setObjectName(QStringLiteral("nxs2"));
    // It paints every pixel of its rectangle: what lies under it is never repainted for it.
    setAttribute(Qt::WA_OpaquePaintEvent);
    QSizePolicy politica(QSizePolicy::Preferred, QSizePolicy::Preferred);
    politica.setHeightForWidth(true);
    setSizePolicy(politica);
}

int PainelNXS2::heightForWidth(int largura) const {
    return static_cast<int>(std::lround(largura * nx::kAltura / nx::kLargura));
}

QSize PainelNXS2::sizeHint() const {
    return {388, heightForWidth(388)};
}

QSize PainelNXS2::minimumSizeHint() const {
    // Small: a short booth pane scales the panel down to its height.
    return {60, heightForWidth(60)};
}

std::string PainelNXS2::dicaDoPonto(QPointF px) const {
    return m_.dicaEm(ponteiro(px, kIdDoMouse, false));
}

void PainelNXS2::definirFundo(const QColor& c) {
    fundo_ = c;
    invalidarCamada();
    update();
}

QRectF PainelNXS2::lugar() const {
    return lugarDoPainel(QRectF(rect()), nx::kLargura, nx::kAltura);
}

QPointF PainelNXS2::pixelDe(devices::Ponto p) const {
    return transformacao(lugar(), nx::kLargura).map(qp(p));
}

void PainelNXS2::desenhar() {
    m_.desenhar();
    std::vector<double> a = assinatura();
    if (a == ultimaAssinatura_) return;
    ultimaAssinatura_ = std::move(a);
    // The whole panel: lamps lie all over it, and a clip of many small
    // rectangles costs the painter more than the copy of the cached layer
    // it would spare.
    update();
}

std::vector<double> PainelNXS2::assinatura() const {
    std::vector<double> a;
    const devices::TelaNXS2& tela = m_.tela();
    a.reserve(8 * nx::CONTROLES().size() + 3 * tela.onda.barras.size() + 2 * tela.onda.linhas.size() + 64);
    auto texto = [&a](const std::string& t) { a.push_back(static_cast<double>(std::hash<std::string>{}(t))); };
    auto aparencia = [&a](const devices::Aparencia& l) {
        a.insert(a.end(),
                 {l.brilho, l.saturacao, l.opacidade, l.fundoOpacidade, l.brilhoGlow,
                  static_cast<double>(l.rotuloVisivel), static_cast<double>(l.visivel), static_cast<double>(l.vivo)});
    };
    a.push_back(m_.fases().fase());
    texto(m_.cor());
    texto(tela.titulo + '|' + tela.tempo + '|' + tela.bpm + '|' + tela.tempoPct + '|' + tela.range);
    a.push_back(tela.mt);
    a.push_back(tela.coberto);
    for (const devices::BarraDaOnda& b : tela.onda.barras)
        a.insert(a.end(), {b.x, b.altura, static_cast<double>(b.tocada)});
    for (const devices::LinhaDeBatida& l : tela.onda.linhas)
        a.insert(a.end(), {l.x, static_cast<double>(l.compasso)});
    const devices::EstadoDoJog& jog = m_.jog();
    a.insert(a.end(), {jog.anguloPrato, jog.voltaFracao, jog.anguloCue.value_or(-1), static_cast<double>(jog.toque)});
    texto(jog.textoModo + '|' + jog.textoEstado + '|' + jog.textoTempo);
    aparencia(m_.aparenciaDe("tela", Elemento::telaPlayer));
    aparencia(m_.aparenciaDe("jog", Elemento::jogPlayer));
    aparencia(m_.aparenciaDe("tempo"));
    for (const nx::Controle& l : nx::CONTROLES()) {
        aparencia(m_.aparenciaDe(l.id));
        a.push_back(m_.nivelDaLampada(l));
        if (l.tipo == nx::Tipo::knob) a.push_back(m_.valorKnob(l.id));
    }
    a.push_back(m_.capaY());
    return a;
}

void PainelNXS2::paintEvent(QPaintEvent* e) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QRectF onde = lugar();
    const QTransform t = transformacao(onde, nx::kLargura);
    // Players in the same phase on the same background look alike at rest: one picture for all.
    const std::string chave =
        "nxs2|" + std::to_string(m_.fases().fase()) + "|" + fundo_.name(QColor::HexArgb).toStdString();
    const QPixmap& fixa = fixa_.obter(
        size(), devicePixelRatioF(),
        [&](QPainter& q) {
            // Around the case, the colour of what holds it.
            q.fillRect(rect(), fundo_);
            q.setTransform(t);
            desenharPartesFixasNXS2(q, m_);
        },
        chave);
    // Only the parts the event asks for, in bands of at most 64 lines: Qt
    // hands taller copies to its thread pool, which for copies this small
    // costs more in waking threads than it saves.
    const qreal dpr = fixa.devicePixelRatio();
    for (const QRect& r : e->region()) {
        for (int y = r.top(); y <= r.bottom(); y += kLinhasPorCopia) {
            const QRect faixa(r.left(), y, r.width(), std::min(kLinhasPorCopia, r.bottom() + 1 - y));
            p.drawPixmap(faixa, fixa, QRectF(faixa.topLeft() * dpr, faixa.size() * dpr));
        }
    }
    p.setTransform(t);
    desenharPartesVivas(p);
}

void PainelNXS2::desenharPartesVivas(QPainter& p) {
    desenharTelaNXS2(p, m_.tela(), Tinta(m_.aparenciaDe("tela", Elemento::telaPlayer)), sprites_, onda_);
    // The jog and the slider are in the cached layer at rest; a pulse draws them again over it.
    const devices::Aparencia jog = m_.aparenciaDe("jog", Elemento::jogPlayer);
    if (jog.vivo && (jog.brilho != 1 || jog.brilhoGlow > 0)) {
        QPainterPath roda;
        roda.addEllipse(qp(nx::JOG.centro()), nx::JOG.r, nx::JOG.r);
        halo(p, roda, jog.brilhoGlow, QColor(255, 255, 255, 170));
        desenharJogFixoNXS2(p, Tinta(jog));
    }
    desenharJogNXS2(p, m_.jog(), corDe(m_.cor()), Tinta(jog), sprites_);
    const devices::Aparencia tempo = m_.aparenciaDe("tempo");
    if (tempo.vivo && tempo.brilhoGlow > 0) {
        QPainterPath moldura;
        moldura.addRect(qr(nx::FADER_MOLDURA));
        halo(p, moldura, tempo.brilhoGlow, QColor(255, 255, 255, 170));
        desenharMolduraDoFaderNXS2(p, Tinta(tempo));
    }
    const auto linhas = nx::CONTROLES();
    for (std::size_t i = 0; i < linhas.size(); ++i) {
        const nx::Controle& l = linhas[i];
        const devices::Aparencia a = m_.aparenciaDe(l.id);
        const Tinta tinta(a);
        const double nivel = m_.nivelDaLampada(l);
        // Held down or pulsing: the body again, brighter, over the resting one.
        if (a.vivo && (a.brilho != 1 || a.brilhoGlow > 0)) {
            if (a.brilhoGlow > 0) desenharPulsoNXS2(p, l, a.brilhoGlow);
            desenharControleNXS2(p, l, tinta, a.rotuloVisivel);
            desenharLampadaNXS2(p, l, nivel, tinta);
        } else if (nivel > 0) {
            // A lit lamp is one picture, faded in over the dark one of the cached layer.
            sprites_.desenhar(
                p, "lampada|" + std::to_string(i) + "|" + tinta.chave(), caixaDaLampadaNXS2(l),
                [&](QPainter& q) { desenharLampadaNXS2(q, l, 1, tinta); }, nivel);
        }
        if (l.tipo == nx::Tipo::knob) desenharPonteiroNXS2(p, l, tinta, m_.valorKnob(l.id));
    }
    desenharCapaNXS2(p, m_.capaY(), Tinta(tempo));
}

devices::Ponteiro PainelNXS2::ponteiro(QPointF pos, int id, bool shift, bool duplo) const {
    devices::Ponteiro p = devices::paraOPainel(pos.x(), pos.y(), retanguloNaTela(lugar()), nx::kLargura, nx::kAltura);
    p.shift = shift;
    p.id = id;
    p.duplo = duplo;
    return p;
}

bool PainelNXS2::aoApertar(QPointF px, int id, bool shift, bool duplo) {
    m_.pointerDown(ponteiro(px, id, shift, duplo));
    update();
    return true;
}

void PainelNXS2::aoMover(QPointF px, int id, bool shift) {
    m_.pointerMove(ponteiro(px, id, shift));
    update();
}

void PainelNXS2::aoSoltar(QPointF px, int id, bool shift) {
    m_.pointerUp(ponteiro(px, id, shift));
    update();
}

void PainelNXS2::aoCancelar(int id) {
    m_.pointerCancel(id);
    update();
}

}  // namespace zunda::app
