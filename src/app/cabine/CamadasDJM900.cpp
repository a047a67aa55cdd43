#include "app/cabine/CamadasDJM900.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <limits>

#include "app/cabine/FrenteDJM900.h"
#include "app/cabine/PartesDJM900.h"
#include "devices/DJM900.h"
#include "devices/DesenhoDJM900.h"
#include "devices/QuadroDJM900.h"

namespace zunda::app {

namespace djm = devices::djm;
using devices::Elemento;
using djm::Tipo;

namespace {

// How far a lens's glow and a segment's halo reach beyond them (mm).
constexpr double kAlemDaLente = devices::kGlowLenteMm + 0.4;
constexpr double kAlemDoMedidor = 0.6;

bool ehBotao(const djm::Entrada& e) {
    return e.tipo == Tipo::botao || e.tipo == Tipo::botaoRedondo;
}

devices::Caixa lenteDe(const djm::Entrada& e) {
    return e.tipo == Tipo::botaoRedondo
               ? devices::Caixa{e.centro.x - e.r, e.centro.y - e.r, e.centro.x + e.r, e.centro.y + e.r}
               : e.caixa;
}

// Each lens's place in the layers, by its place in the registry: the lens
// with its glow, stopping halfway to a neighbour so no lens's copy covers
// another's.
const std::vector<devices::Caixa>& areasDasLentes() {
    static const std::vector<devices::Caixa> areas = [] {
        const auto& r = djm::REGISTRO();
        std::vector<devices::Caixa> v(r.size());
        for (std::size_t i = 0; i < r.size(); ++i) {
            if (!ehBotao(r[i])) continue;
            const devices::Caixa a = lenteDe(r[i]);
            devices::Caixa area = a.crescida(kAlemDaLente);
            for (std::size_t j = 0; j < r.size(); ++j) {
                if (j == i || !ehBotao(r[j])) continue;
                const devices::Caixa b = lenteDe(r[j]);
                const bool mesmaLinha = b.y0 < a.y1 && a.y0 < b.y1;
                const bool mesmaColuna = b.x0 < a.x1 && a.x0 < b.x1;
                if (mesmaLinha && b.x0 >= a.x1) area.x1 = std::min(area.x1, (a.x1 + b.x0) / 2);
                if (mesmaLinha && b.x1 <= a.x0) area.x0 = std::max(area.x0, (b.x1 + a.x0) / 2);
                if (mesmaColuna && b.y0 >= a.y1) area.y1 = std::min(area.y1, (a.y1 + b.y0) / 2);
                if (mesmaColuna && b.y1 <= a.y0) area.y0 = std::max(area.y0, (b.y1 + a.y0) / 2);
            }
            v[i] = area;
        }
        return v;
    }();
    return areas;
}

// Every meter's centre: the four channels, then master L and R.
std::vector<double> medidores() {
    std::vector<double> x(djm::kMedidorX.begin(), djm::kMedidorX.end());
    x.insert(x.end(), std::begin(djm::kMedidorMasterX), std::end(djm::kMedidorMasterX));
    return x;
}

double numero(const devices::DJM900& m, const djm::Entrada& e) {
    const devices::Valor v = m.valor(e.id, e.canal ? e.canal : 1);
    const double* d = devices::comoNumero(v);
    return d ? *d : 0;
}

}  // namespace

QPixmap CamadasDJM900::novaCamada() const {
    QPixmap c(chave_.tamanho * chave_.dpr);
    c.setDevicePixelRatio(chave_.dpr);
    c.fill(Qt::transparent);
    return c;
}

void CamadasDJM900::emMm(QPainter& p) const {
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.translate(chave_.topo.topLeft());
    p.scale(chave_.topo.width() / djm::kLargura, chave_.topo.width() / djm::kLargura);
}

void CamadasDJM900::prepararLuzes(const devices::DJM900& m) {
    if (chaveLuzes_ == chave_) return;
    chaveLuzes_ = chave_;
    apagado_ = novaCamada();
    aceso_ = novaCamada();
    const double opacidade = m.aparenciaDe("medidor", Elemento::medidor).opacidade;
    for (auto [camada, luz] : {std::pair{&apagado_, 0.0}, std::pair{&aceso_, 1.0}}) {
        QPainter p(camada);
        emMm(p);
        for (const djm::Entrada& e : djm::REGISTRO())
            if (ehBotao(e)) pintarLente(p, e, {luz, true}, LookDoControle::de(m.aparenciaDe(e.id)));
        for (double x : medidores())
            pintarMedidor(p, x, luz > 0 ? static_cast<int>(djm::SEGMENTOS.size()) : 0, true, opacidade);
    }
}

void CamadasDJM900::prepararControles(const devices::DJM900& m) {
    // What the layer shows: each steady control's place; NaN for one painted directly.
    std::vector<double> chave{chave_.topo.x(),
                              chave_.topo.y(),
                              chave_.topo.width(),
                              chave_.dpr,
                              static_cast<double>(chave_.tamanho.width()),
                              static_cast<double>(chave_.tamanho.height()),
                              static_cast<double>(chave_.fase)};
    for (const djm::Entrada& e : djm::REGISTRO()) {
        if (ehBotao(e)) continue;
        if (!lookEstavel(m, e)) {
            chave.push_back(std::numeric_limits<double>::quiet_NaN());
            continue;
        }
        chave.push_back(e.tipo == Tipo::seletor || e.tipo == Tipo::chave ? m.posicaoDe(e) : numero(m, e));
    }
    // NaN never equals itself: compare the unsteady places by their bits.
    const auto iguais = [](const std::vector<double>& a, const std::vector<double>& b) {
        if (a.size() != b.size()) return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (a[i] != b[i] && !(std::isnan(a[i]) && std::isnan(b[i]))) return false;
        return true;
    };
    if (!controles_.isNull() && iguais(chave, chaveControles_)) return;
    chaveControles_ = std::move(chave);
    controles_ = novaCamada();
    QPainter p(&controles_);
    emMm(p);
    for (const djm::Entrada& e : djm::REGISTRO())
        if (!ehBotao(e) && lookEstavel(m, e)) pintarControle(p, m, e, 0, true);
}

void CamadasDJM900::prepararTela(const devices::TelaFx& tela) {
    if (!tela_.isNull() && chaveDaTela_ == chave_ && chaveTela_ == tela) return;
    chaveDaTela_ = chave_;
    chaveTela_ = tela;
    tela_ = novaCamada();
    QPainter p(&tela_);
    emMm(p);
    pintarTextoDaTela(p, tela);
}

void CamadasDJM900::copiar(QPainter& p, const QPixmap& camada, double x0, double y0, double x1, double y1) const {
    const double s = chave_.topo.width() / djm::kLargura;
    const qreal dpr = chave_.dpr;
    // Whole device pixels, so nothing is resampled; edges round to the
    // nearest, so areas that touch in millimetres touch in pixels.
    const auto d = [dpr](double v) { return static_cast<int>(std::lround(v * dpr)); };
    const int l = d(chave_.topo.left() + x0 * s), t = d(chave_.topo.top() + y0 * s);
    const QRect dev(l, t, d(chave_.topo.left() + x1 * s) - l, d(chave_.topo.top() + y1 * s) - t);
    if (dev.isEmpty()) return;
    p.drawPixmap(QRectF(dev.left() / dpr, dev.top() / dpr, dev.width() / dpr, dev.height() / dpr), camada, QRectF(dev));
}

void CamadasDJM900::pintar(QPainter& p, const QRectF& topo, QSize tamanho, qreal dpr, const devices::DJM900& m,
                           const devices::QuadroDJM900& q) {
    chave_ = {topo, tamanho, dpr, m.fases().fase()};
    prepararLuzes(m);
    prepararControles(m);
    p.drawPixmap(0, 0, controles_);

    // Lenses and meters from the dark and lit layers; without power they
    // take the unpowered look, painted directly.
    std::vector<const djm::Entrada*> diretos;
    for (const djm::Entrada& e : djm::REGISTRO()) {
        if (!lookEstavel(m, e)) {
            diretos.push_back(&e);
            continue;
        }
        if (!ehBotao(e)) continue;
        if (!q.ligado) {
            diretos.push_back(&e);
            continue;
        }
        const devices::Caixa& a = areasDasLentes()[static_cast<std::size_t>(&e - djm::REGISTRO().data())];
        copiar(p, apagado_, a.x0, a.y0, a.x1, a.y1);
        const double luz = q.luz(e);
        if (luz > 0) {
            p.setOpacity(luz);
            copiar(p, aceso_, a.x0, a.y0, a.x1, a.y1);
            p.setOpacity(1);
        }
    }
    const std::vector<double> xs = medidores();
    const double passo = (djm::kMedidorBase - djm::kMedidorTopo) / static_cast<double>(djm::SEGMENTOS.size());
    for (std::size_t i = 0; i < xs.size(); ++i) {
        const int acesos = i < 4 ? q.medidores.canais[i] : q.medidores.master[i - 4];
        const double x0 = xs[i] - djm::kMedidorLargura / 2 - kAlemDoMedidor;
        const double x1 = xs[i] + djm::kMedidorLargura / 2 + kAlemDoMedidor;
        if (!q.ligado) continue;
        // The border between lit and dark runs through the gap above the last lit segment.
        const double corte = djm::kMedidorBase - acesos * passo;
        if (acesos < static_cast<int>(djm::SEGMENTOS.size()))
            copiar(p, apagado_, x0, djm::kMedidorTopo - kAlemDoMedidor, x1, corte);
        if (acesos > 0) copiar(p, aceso_, x0, corte, x1, djm::kMedidorBase + kAlemDoMedidor);
    }

    p.save();
    p.translate(topo.topLeft());
    p.scale(topo.width() / djm::kLargura, topo.width() / djm::kLargura);
    p.setRenderHint(QPainter::Antialiasing);
    if (!q.ligado) {
        const double opacidade = m.aparenciaDe("medidor", Elemento::medidor).opacidade;
        for (double x : xs)
            pintarMedidor(p, x, 0, false, opacidade);
    }
    pintarLampadaMic(p, m, q);
    for (const djm::Entrada* e : diretos)
        pintarControle(p, m, *e, q.luz(*e), q.ligado);
    p.restore();

    if (m.aparenciaDe("fxtela", Elemento::telaFx).visivel && !(q.tela == devices::TelaFx{})) {
        prepararTela(q.tela);
        const devices::Caixa t = djm::kTelaFx;
        copiar(p, tela_, t.x0, t.y0, t.x1, t.y1);
    }
}

}  // namespace zunda::app
