#include "devices/Fases.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace zunda::devices {

int Fases::faseDe(std::string_view id) const {
    auto it = tabela_->find(id);
    return it == tabela_->end() ? kFaseSemEntrada : it->second;
}

bool Fases::novo(std::string_view id) const {
    auto it = tabela_->find(id);
    return it != tabela_->end() && it->second == fase_;
}

EstadoDoControle Fases::estado(std::string_view id) const {
    if (novo(id)) return EstadoDoControle::novo;
    return aberto(id) ? EstadoDoControle::aberto : EstadoDoControle::fechado;
}

double intensidadeDoPulso(double ms) {
    if (ms < 0 || ms >= kPulsosNovo * kMsPorPulso) return 0;
    const double t = std::fmod(ms, kMsPorPulso) / kMsPorPulso;
    return (1 - std::cos(2 * std::numbers::pi * t)) / 2;
}

Aparencia aparencia(Dispositivo d, Elemento e, EstadoDoControle estado, double msDesdeFase, bool pressionado) {
    const bool player = d == Dispositivo::player;
    Aparencia a;
    if (estado == EstadoDoControle::fechado) {
        a.vivo = false;
        a.rotuloVisivel = false;
        switch (e) {
            case Elemento::serigrafia:
                a.opacidade = 0.12;
                break;
            case Elemento::telaPlayer:
                a.brilho = 0.2;
                break;
            case Elemento::jogPlayer:
                a.brilho = 0.45;
                a.saturacao = 0;
                break;
            case Elemento::medidor:
                a.opacidade = 0.35;
                break;
            case Elemento::telaFx:
                a.visivel = false;
                a.fundoOpacidade = 0.5;
                break;
            case Elemento::lampadaMic:
                a.opacidade = 0.2;
                break;
            case Elemento::controle:
                a.brilho = 0.42;
                a.saturacao = 0;
                break;
        }
        return a;
    }
    const bool pulsa = estado == EstadoDoControle::novo && e != Elemento::serigrafia && e != Elemento::telaPlayer;
    if (pulsa) {
        const double k = intensidadeDoPulso(msDesdeFase);
        a.brilho = 1 + ((player ? 1.6 : 1.7) - 1) * k;
        a.brilhoGlow = (player ? 10.0 : 2.0) * k;
    }
    if (pressionado) a.brilho *= player ? 1.2 : 1.18;
    return a;
}

LookDeLampada lookDoLed(bool aceso) {
    return aceso ? LookDeLampada{1, 4} : LookDeLampada{0.25, 0};
}
LookDeLampada lookDoAnel(bool aceso) {
    return aceso ? LookDeLampada{1, 8} : LookDeLampada{0.3, 0};
}

namespace {
LookDeLampada entre(LookDeLampada apagada, LookDeLampada acesa, double nivel) {
    const double t = nivel < 0 ? 0 : (nivel > 1 ? 1 : nivel);
    return {apagada.opacidade + (acesa.opacidade - apagada.opacidade) * t,
            apagada.glow + (acesa.glow - apagada.glow) * t};
}
}  // namespace

LookDeLampada lookDoLedEm(double nivel) {
    return entre(lookDoLed(false), lookDoLed(true), nivel);
}
LookDeLampada lookDoAnelEm(double nivel) {
    return entre(lookDoAnel(false), lookDoAnel(true), nivel);
}

double aproximarLampada(double nivel, bool aceso, double dtMs, double transicaoMs) {
    const double alvo = aceso ? 1 : 0;
    if (!(transicaoMs > 0) || !(dtMs >= 0)) return alvo;
    const double passo = dtMs / transicaoMs;
    return nivel < alvo ? std::min(alvo, nivel + passo) : std::max(alvo, nivel - passo);
}

}  // namespace zunda::devices
