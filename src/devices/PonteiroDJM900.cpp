#include "devices/PonteiroDJM900.h"

#include <algorithm>
#include <cmath>

#include "devices/BeatFxDJM900.h"
#include "devices/DJM900.h"

namespace zunda::devices {

using djm::Entrada;
using djm::Tipo;

namespace {

constexpr double kMenorMudanca = 0.0001;

double arredondar3(double v) {
    return std::round(v * 1000) / 1000;
}

}  // namespace

const Entrada* PonteiroDJM900::entradaEm(Ponto p) {
    for (const Entrada& e : djm::REGISTRO())
        if (e.contem(p)) return &e;
    return nullptr;
}

const Entrada* PonteiroDJM900::entradaPerto(const Ponteiro& p) {
    if (const Entrada* e = entradaEm(p.ponto())) return e;
    // No target under 24 px on screen, whatever the panel's scale.
    const double meio = kMeioAlvoMinimoPx / std::max(p.pxPorUnidade, 1e-9);
    const Entrada* melhor = nullptr;
    double menor = 0;
    for (const Entrada& e : djm::REGISTRO()) {
        if (e.tipo != Tipo::botao && e.tipo != Tipo::botaoRedondo && e.tipo != Tipo::chave) continue;
        const Ponto c = e.toqueRedondo ? e.centro : e.toque.centro();
        const double rx = std::max(meio, e.toqueRedondo ? e.raioToque : (e.toque.x1 - e.toque.x0) / 2);
        const double ry = std::max(meio, e.toqueRedondo ? e.raioToque : (e.toque.y1 - e.toque.y0) / 2);
        if (std::abs(p.x - c.x) > rx || std::abs(p.y - c.y) > ry) continue;
        const double d = distancia(p.ponto(), c);
        if (!melhor || d < menor) {
            melhor = &e;
            menor = d;
        }
    }
    return melhor;
}

double PonteiroDJM900::numero(const Entrada& e) const {
    const Valor v = mixer_.valor(e.id, e.canal ? e.canal : 1);
    const double* d = comoNumero(v);
    return d ? *d : 0;
}

void PonteiroDJM900::pointerDown(const Ponteiro& p) {
    gestos_.erase(p.id);  // a press whose release never came
    if (mixer_.travado()) return;
    const Entrada* e = entradaPerto(p);
    // Handlers test "open" at the moment of the press.
    if (!e || mixer_.fases().fechado(e->id)) return;
    switch (e->tipo) {
        case Tipo::knob: {
            const double agora = clock_.now();
            const auto anterior = ultimoToqueMs_.find(e);
            const bool duplo =
                p.duplo || (anterior != ultimoToqueMs_.end() && agora - anterior->second <= kDuploToqueMs);
            ultimoToqueMs_[e] = agora;
            // A double press centres the knob and starts no drag.
            if (duplo) {
                mixer_.mexer(e->id, 0.5, e->canal);
                return;
            }
            gestos_[p.id] = Gesto{e, p.y, numero(*e)};
            return;
        }
        case Tipo::seletor:
            gestos_[p.id] = Gesto{e, p.y, 0, mixer_.posicaoDe(*e)};
            return;
        case Tipo::botao:
        case Tipo::botaoRedondo:
            gestos_[p.id] = Gesto{e};
            apertarBotao(*e);
            return;
        case Tipo::chave:
            gestos_[p.id] = Gesto{e};
            tocarChave(*e, p.x);
            return;
        case Tipo::fader:
        case Tipo::crossfader:
            gestos_[p.id] = Gesto{e};
            moverFader(*e, p.ponto());
            return;
    }
}

void PonteiroDJM900::pointerMove(const Ponteiro& p) {
    auto it = gestos_.find(p.id);
    if (it == gestos_.end()) return;
    Gesto& gesto = it->second;
    const Entrada* e = gesto.entrada;
    const double px = (gesto.yInicial - p.y) * p.pxPorUnidade;
    if (e->tipo == Tipo::knob) {
        const double v =
            arredondar3(limitar(gesto.valorInicial + px / (p.shift ? kPxKnobMixerShift : kPxKnobMixer), 0, 1));
        if (std::abs(v - numero(*e)) >= kMenorMudanca) mixer_.mexer(e->id, v, e->canal);
    } else if (e->tipo == Tipo::seletor) {
        // Halves round upwards, the same way in both directions of the drag.
        const int passos = static_cast<int>(std::floor(px / kPxPorPassoSeletor + 0.5));
        if (passos != 0) gesto.passou = true;
        const int n = static_cast<int>(e->posicoes.size());
        const int pos = std::clamp(gesto.posicaoInicial + passos, 0, n - 1);
        if (pos != mixer_.posicaoDe(*e)) mixer_.mexer(e->id, e->posicoes[static_cast<size_t>(pos)], e->canal);
    } else if (e->tipo == Tipo::fader || e->tipo == Tipo::crossfader) {
        moverFader(*e, p.ponto());
    }
}

void PonteiroDJM900::pointerUp(const Ponteiro& p) {
    auto it = gestos_.find(p.id);
    if (it == gestos_.end()) return;
    const Gesto g = it->second;
    gestos_.erase(it);
    // A press and release with no step moves a selector on, from the last to the first.
    if (g.entrada && g.entrada->tipo == Tipo::seletor && !g.passou) {
        const Entrada& e = *g.entrada;
        const int n = static_cast<int>(e.posicoes.size());
        mixer_.mexer(e.id, e.posicoes[static_cast<size_t>((mixer_.posicaoDe(e) + 1) % n)], e.canal);
    }
}

void PonteiroDJM900::pointerCancel(int id) {
    gestos_.erase(id);
}

bool PonteiroDJM900::segurado(const Entrada& e) const {
    for (const auto& [_, g] : gestos_)
        if (g.entrada == &e) return true;
    return false;
}

bool PonteiroDJM900::seguraId(std::string_view id) const {
    for (const auto& [_, g] : gestos_)
        if (g.entrada && g.entrada->id == id) return true;
    return false;
}

void PonteiroDJM900::moverFader(const Entrada& e, Ponto p) {
    const double v =
        e.tipo == Tipo::fader ? 1 - (p.y - djm::kFaderTopo) / djm::kFaderCurso : (p.x - djm::kXfEsq) / djm::kXfCurso;
    const double novo = arredondar3(limitar(v, 0, 1));
    if (novo != numero(e)) mixer_.mexer(e.id, novo, e.canal);
}

void PonteiroDJM900::tocarChave(const Entrada& e, double x) {
    size_t maisPerto = 0;
    for (size_t i = 1; i < e.xs.size(); ++i)
        if (std::abs(e.xs[i] - x) < std::abs(e.xs[maisPerto] - x)) maisPerto = i;
    const size_t atual = static_cast<size_t>(mixer_.posicaoDe(e));
    // Touching the current position moves it one on; from the last, one back.
    if (maisPerto == atual) maisPerto = atual + 1 < e.xs.size() ? atual + 1 : atual - 1;
    mixer_.mexer(e.id, e.posicoes[maisPerto], e.canal);
}

void PonteiroDJM900::apertarBotao(const Entrada& e) {
    if (e.id == "cue" || e.id == "mastercue" || e.id == "fxon") {
        mixer_.mexer(e.id, !ligadoDe(mixer_.valor(e.id, e.canal ? e.canal : 1)), e.canal);
    } else if (e.id == "corfx") {
        // The lit effect pressed again switches COLOR FX off.
        mixer_.mexer("corfx", mixer_.valor("corfx") == e.valorDoBotao ? Valor{} : e.valorDoBotao);
    } else if (e.id == "fxfreq") {
        const Valor atual = mixer_.valor("fxfreq");
        Bandas b = std::get<Bandas>(atual);
        const std::string banda = *comoTexto(e.valorDoBotao);
        bool& flag = banda == "LOW" ? b.low : (banda == "MID" ? b.mid : b.hi);
        flag = !flag;
        mixer_.mexer("fxfreq", b);
    } else if (e.id == "autotap") {
        const Valor modo = mixer_.valor("autotap");
        mixer_.mexer("autotap", std::string(*comoTexto(modo) == "AUTO" ? "TAP" : "AUTO"));
    } else if (e.id == "tap") {
        mixer_.baterTap();
    } else if (e.id == "fxbeat") {
        if (e.seta != 0) {
            // The arrows stop at the ends of the effect's steps.
            mixer_.mexer("fxbeat", beatFx_.passoVizinho(e.seta));
        } else if (beatFx_.efeitoAtual().porcentagem()) {
            beatFx_.recusar(e);
        } else {
            mixer_.mexer("fxbeat", e.valorDoBotao);
        }
    }
}

}  // namespace zunda::devices
