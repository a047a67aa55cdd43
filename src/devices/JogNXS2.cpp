#include "devices/JogNXS2.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "devices/TabelasNXS2.h"
#include "devices/TelaNXS2.h"

namespace zunda::devices {

namespace {
constexpr double kPi = std::numbers::pi;
constexpr double kMinDtMs = 4;
constexpr double kMaxBend = 0.5;
constexpr double kMaxJog = 14;

double anguloDe(Ponto p) {
    return std::atan2(p.y - nxs2::JOG.cy, p.x - nxs2::JOG.cx);
}
}  // namespace

JogNXS2::JogNXS2(DeckDoPlayer& deck, platform::Clock& clock) : deck_(deck), clock_(clock) {}

JogNXS2::~JogNXS2() {
    pararOcioso();
}

bool JogNXS2::apertar(Ponto p, ModoJog modo) {
    const double raio = distancia(p, nxs2::JOG.centro());
    // One hand at a time; a press beyond the wheel is not for it.
    if (raio > nxs2::JOG.r || toque_ != ToqueJog::nenhum) return false;
    pararOcioso();
    toque_ = (raio > nxs2::JOG_TOPO || modo == ModoJog::cdj) ? ToqueJog::borda : ToqueJog::topo;
    ultimoAngulo_ = anguloDe(p);
    ultimoMs_ = clock_.now();
    // In VINYL mode a hand on the top holds the platter still.
    if (toque_ == ToqueJog::topo) deck_.jogTouch(true, 0);
    if (aoTocar) aoTocar(toque_ == ToqueJog::borda ? "borda" : "topo");
    return true;
}

void JogNXS2::mover(Ponto p, double ajuste) {
    if (toque_ == ToqueJog::nenhum) return;
    const double angulo = anguloDe(p);
    double d = angulo - ultimoAngulo_;
    while (d > kPi)
        d -= 2 * kPi;
    while (d < -kPi)
        d += 2 * kPi;
    const double agora = clock_.now();
    const double dt = std::max(kMinDtMs, agora - ultimoMs_) / 1000;
    ultimoAngulo_ = angulo;
    ultimoMs_ = agora;
    const double rate = (d / (2 * kPi)) * (REV_SEC / dt);
    if (toque_ == ToqueJog::borda) {
        const double ganho = 0.18 - 0.12 * ajuste;
        deck_.bend(std::clamp(rate * ganho, -kMaxBend, kMaxBend));
    } else {
        deck_.jogMove(std::clamp(rate, -kMaxJog, kMaxJog));
    }
    armarOcioso();
}

void JogNXS2::soltar() {
    pararOcioso();
    const ToqueJog era = toque_;
    toque_ = ToqueJog::nenhum;
    if (era == ToqueJog::borda) deck_.bend(0);
    if (era == ToqueJog::topo) deck_.jogTouch(false, 0);
}

void JogNXS2::armarOcioso() {
    pararOcioso();
    // A hand at rest: the edge stops bending; the top holds the platter.
    if (toque_ == ToqueJog::borda) {
        ocioso_ = clock_.setTimeout(kOciosoBordaMs, [this] {
            ocioso_.reset();
            deck_.bend(0);
        });
    } else {
        ocioso_ = clock_.setTimeout(kOciosoTopoMs, [this] {
            ocioso_.reset();
            if (toque_ == ToqueJog::topo) deck_.jogMove(0);
        });
    }
}

void JogNXS2::pararOcioso() {
    if (ocioso_) clock_.cancel(*ocioso_);
    ocioso_.reset();
}

EstadoDoJog estadoDoJog(const DeckDoPlayer& deck, ModoJog modo, ToqueJog toque) {
    EstadoDoJog e;
    e.toque = toque;
    e.textoModo = modo == ModoJog::vinyl ? "VINYL" : "CDJ";
    e.textoEstado = deck.playing() ? "▶" : "CUE";
    const auto faixa = deck.track();
    if (faixa && faixa->sr > 0) {
        const double voltas = deck.livePos() / faixa->sr / REV_SEC;
        e.anguloPrato = voltas * 2 * kPi;
        e.voltaFracao = voltas - std::floor(voltas);
        const double cue = deck.cuePoint() / faixa->sr / REV_SEC;
        e.anguloCue = cue - std::floor(cue);
        e.textoTempo = formatarTempoDoJog(deck.livePos() / faixa->sr);
    }
    return e;
}

LookDoSegmento segmentoDoAnel(int i, double voltaFracao) {
    const double atras = std::fmod(voltaFracao * kSegmentosDoAnel - i + kSegmentosDoAnel, kSegmentosDoAnel);
    if (atras < 1) return {true, 1, 7};
    const int distancia = static_cast<int>(std::floor(atras));
    if (distancia <= 7) return {false, 0.25 - 0.03 * distancia, 4};
    return {false, 0.07, 4};
}

}  // namespace zunda::devices
