#include "app/cabine/PainelDJM900.h"

#include <QPainter>
#include <functional>

#include "app/cabine/CamadasDJM900.h"
#include "app/cabine/FundoDJM900.h"
#include "app/cabine/TraseiraDJM900.h"
#include "devices/CabosDJM900.h"
#include "devices/DesenhoDJM900.h"

namespace zunda::app {

namespace djm = devices::djm;

namespace {

// The rear panel stands under the top panel, a fraction of the width apart.
constexpr double kVaoEntrePaineis = 0.025;
constexpr int kLarguraSugerida = 480;

double alturaEmMm(const std::string& vista) {
    const bool topo = vista != "traseira", traseira = vista != "topo";
    return (topo ? djm::kAltura : 0) + (traseira ? djm::kAlturaTraseira : 0) +
           (topo && traseira ? kVaoEntrePaineis * djm::kLargura : 0);
}

}  // namespace

PainelDJM900::PainelDJM900(devices::DJM900& mixer, engine::djm::SomDjm* som, QWidget* parent)
    : PainelComPonteiros(parent), mixer_(mixer), som_(som) {
    setObjectName(QStringLiteral("painelDjm"));
    setMouseTracking(true);  // the rear's jacks brighten under the pointer
    QSizePolicy politica(QSizePolicy::Preferred, QSizePolicy::Preferred);
    politica.setHeightForWidth(true);
    setSizePolicy(politica);
}

int PainelDJM900::heightForWidth(int largura) const {
    return static_cast<int>(std::ceil(largura * alturaEmMm(mixer_.vista()) / djm::kLargura));
}

QSize PainelDJM900::sizeHint() const {
    return {kLarguraSugerida, heightForWidth(kLarguraSugerida)};
}

PainelDJM900::Geometria PainelDJM900::geometria() const {
    const std::string& vista = mixer_.vista();
    const bool topo = vista != "traseira", traseira = vista != "topo";
    // Both panels together take the width, or the height when it is short,
    // so the whole mixer stays in sight.
    const QRectF lugar = lugarDoPainel(QRectF(rect()), djm::kLargura, alturaEmMm(vista));
    const double s = lugar.width() / djm::kLargura;
    Geometria g;
    g.escala = s;
    const double x = lugar.left();
    if (topo) g.topo = QRectF(x, 0, djm::kLargura * s, djm::kAltura * s);
    if (traseira) {
        const double y = topo ? (djm::kAltura + kVaoEntrePaineis * djm::kLargura) * s : 0;
        g.traseira = QRectF(x, y, djm::kLarguraTraseira * s, djm::kAlturaTraseira * s);
    }
    return g;
}

QRectF PainelDJM900::retanguloDoTopo() const {
    return geometria().topo;
}

QRectF PainelDJM900::retanguloDaTraseira() const {
    return geometria().traseira;
}

QPointF PainelDJM900::naTela(devices::Ponto mm) const {
    const Geometria g = geometria();
    return g.topo.topLeft() + QPointF(mm.x, mm.y) * g.escala;
}

QPointF PainelDJM900::naTelaTraseira(devices::Ponto mm) const {
    const Geometria g = geometria();
    return g.traseira.topLeft() + QPointF(mm.x, mm.y) * g.escala;
}

// --- frames and painting ------------------------------------------------------

void PainelDJM900::desenhar() {
    quadro_.atualizar(mixer_, som_);
    std::vector<double> a = assinatura();
    if (a != ultimaAssinatura_) {
        ultimaAssinatura_ = std::move(a);
        update();
    }
}

std::vector<double> PainelDJM900::assinatura() const {
    std::vector<double> a;
    a.reserve(4 * djm::REGISTRO().size() + 64);
    a.push_back(quadro_.ligado);
    a.push_back(quadro_.micAceso);
    a.insert(a.end(), quadro_.medidores.canais.begin(), quadro_.medidores.canais.end());
    a.insert(a.end(), quadro_.medidores.master.begin(), quadro_.medidores.master.end());
    const devices::TelaFx& t = quadro_.tela;
    a.push_back(
        static_cast<double>(std::hash<std::string>{}(t.efeito + '|' + t.canal + '|' + t.bpm + '|' + t.modo + '|' +
                                                     t.passo + '|' + t.parametro + (t.efeitoAceso ? "*" : ""))));
    a.push_back(mixer_.fases().fase());
    a.push_back(static_cast<double>(std::hash<std::string>{}(mixer_.vista())));
    for (const djm::Entrada& e : djm::REGISTRO()) {
        const devices::Aparencia look = mixer_.aparenciaDe(e);
        a.push_back(look.brilho);
        a.push_back(look.brilhoGlow);
        switch (e.tipo) {
            case djm::Tipo::seletor:
            case djm::Tipo::chave:
                a.push_back(mixer_.posicaoDe(e));
                break;
            case djm::Tipo::botao:
            case djm::Tipo::botaoRedondo:
                a.push_back(quadro_.luz(e));
                if (e.id == "fxbeat") a.push_back(mixer_.brilhoDoBotao(e));
                break;
            default: {
                const devices::Valor v = mixer_.valor(e.id, e.canal ? e.canal : 1);
                const double* d = devices::comoNumero(v);
                a.push_back(d ? *d : 0);
            }
        }
    }
    if (mixer_.vista() != "topo") {
        a.push_back(static_cast<double>(std::hash<std::string>{}(apontado_)));
        a.push_back(mixer_.aparenciaDe("traseiro").brilho);
        for (const auto& [jack, plugado] : mixer_.cabos())
            a.push_back(plugado);
    }
    return a;
}

const QPixmap& PainelDJM900::fundo() {
    // Besides the size, the phase, the view and power change what never moves.
    const ChaveDoFundo chave{mixer_.fases().fase(), mixer_.vista(), mixer_.ligado()};
    if (!(chave == chaveDoFundo_)) {
        chaveDoFundo_ = chave;
        fundo_.invalidar();
    }
    return fundo_.obter(size(), devicePixelRatioF(), [this](QPainter& p) {
        emMilimetros(
            p, [this](QPainter& q) { pintarFundoDoTopo(q, mixer_); },
            [this](QPainter& q) { pintarFundoDaTraseira(q, mixer_); });
    });
}

void PainelDJM900::paintEvent(QPaintEvent*) {
    const QPixmap& fixo = fundo();
    QPainter p(this);
    p.drawPixmap(0, 0, fixo);
    const Geometria g = geometria();
    if (!g.topo.isEmpty()) camadas_.pintar(p, g.topo, size(), devicePixelRatioF(), mixer_, quadro_);
    emMilimetros(p, nullptr, [this](QPainter& q) { pintarFrenteDaTraseira(q, mixer_, apontado_); });
}

void PainelDJM900::emMilimetros(QPainter& p, const std::function<void(QPainter&)>& topo,
                                const std::function<void(QPainter&)>& traseira) const {
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const Geometria g = geometria();
    for (const auto& [r, pintar] : {std::pair{g.topo, &topo}, std::pair{g.traseira, &traseira}}) {
        if (r.isEmpty() || !*pintar) continue;
        p.save();
        p.translate(r.topLeft());
        p.scale(g.escala, g.escala);
        (*pintar)(p);
        p.restore();
    }
}

// --- pointer ------------------------------------------------------------------

QSize PainelDJM900::minimumSizeHint() const {
    // Small: a short booth pane scales the mixer down to its height.
    return {60, 60};
}

std::string PainelDJM900::dicaDoPonto(QPointF px) const {
    const Geometria g = geometria();
    if (!g.topo.contains(px)) return {};
    const devices::Ponteiro p =
        devices::paraOPainel(px.x(), px.y(), retanguloNaTela(g.topo), djm::kLargura, djm::kAltura);
    return mixer_.dicaEm(p.ponto());
}

bool PainelDJM900::aoApertar(QPointF px, int id, bool shift, bool duplo) {
    const Geometria g = geometria();
    if (g.topo.contains(px)) {
        devices::Ponteiro p =
            devices::paraOPainel(px.x(), px.y(), retanguloNaTela(g.topo), djm::kLargura, djm::kAltura);
        p.shift = shift;
        p.duplo = duplo;
        p.id = id;
        noTopo_[id] = true;
        mixer_.pointerDown(p);
    } else if (g.traseira.contains(px)) {
        devices::Ponteiro p = devices::paraOPainel(px.x(), px.y(), retanguloNaTela(g.traseira), djm::kLarguraTraseira,
                                                   djm::kAlturaTraseira);
        p.id = id;
        noTopo_[id] = false;
        mixer_.pointerDownTraseiro(p);
    } else {
        return false;
    }
    update();
    return true;
}

void PainelDJM900::aoMover(QPointF px, int id, bool shift) {
    const auto it = noTopo_.find(id);
    if (it == noTopo_.end() || !it->second) return;
    // The control keeps the pointer wherever it goes until release.
    devices::Ponteiro p =
        devices::paraOPainel(px.x(), px.y(), retanguloNaTela(geometria().topo), djm::kLargura, djm::kAltura);
    p.shift = shift;
    p.id = id;
    mixer_.pointerMove(p);
    update();
}

void PainelDJM900::aoSoltar(QPointF px, int id, bool shift) {
    const auto it = noTopo_.find(id);
    if (it == noTopo_.end()) return;
    const bool topo = it->second;
    noTopo_.erase(it);
    if (!topo) return;
    devices::Ponteiro p =
        devices::paraOPainel(px.x(), px.y(), retanguloNaTela(geometria().topo), djm::kLargura, djm::kAltura);
    p.shift = shift;
    p.id = id;
    mixer_.pointerUp(p);
    update();
}

void PainelDJM900::aoCancelar(int id) {
    const auto it = noTopo_.find(id);
    if (it == noTopo_.end()) return;
    if (it->second) mixer_.pointerCancel(id);
    noTopo_.erase(it);
    update();
}

void PainelDJM900::aoPassar(QPointF px) {
    std::string jack;
    const Geometria g = geometria();
    if (g.traseira.contains(px)) {
        const devices::Ponteiro p = devices::paraOPainel(px.x(), px.y(), retanguloNaTela(g.traseira),
                                                         djm::kLarguraTraseira, djm::kAlturaTraseira);
        if (const djm::Jack* j = devices::CabosDJM900::jackEm(p.ponto())) jack = j->id;
    }
    if (jack != apontado_) {
        apontado_ = std::move(jack);
        update();
    }
}

}  // namespace zunda::app
