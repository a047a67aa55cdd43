// SomDjm's meters: peak and bass readings of the analysers, the shown levels
// with their fall, clips and their counts, and TALK OVER's ducking, which
// follows the microphone's measured level.
#include <algorithm>
#include <cmath>

#include "engine/djm/SomDjm.h"

namespace zunda::engine::djm {

namespace {
constexpr double kIntervaloMedida = 0.015;
constexpr double kDtMaximo = 0.2;
constexpr double kQuedaDbPorSegundo = 26;
constexpr double kClipSeparacao = 0.3;
constexpr double kClipSegura = 1.0;
constexpr double kTalkOverLimiar = -40;  // dBFS of the microphone
constexpr float kTalkOverGanho = 0.125f;
constexpr double kTalkOverDesce = 0.020, kTalkOverVolta = 0.250;
constexpr double kSegmentos[] = {-24, -18, -15, -12, -9, -6, -4, -2, 0, 1, 2, 4, 6, 8, 10};
}  // namespace

bool SomDjm::atualizar(Medidor& m, double picoDbfs, double dt) {
    const double leitura = picoDbfs <= kDbPiso ? kDbPiso : picoDbfs + kRefMedidor;
    if (leitura > m.mostrado)
        m.mostrado = leitura;
    else
        m.mostrado = std::max(leitura, m.mostrado - kQuedaDbPorSegundo * dt);
    return leitura >= kDbClip;
}

bool SomDjm::registrarClip(double& ultimo, double agora) {
    const bool conta = agora - ultimo > kClipSeparacao;
    ultimo = agora;
    return conta;
}

void SomDjm::medir(double agora) {
    if (ultimaMedida_ >= 0 && agora - ultimaMedida_ <= kIntervaloMedida) return;
    const double dt = ultimaMedida_ < 0 ? 0 : std::min(kDtMaximo, agora - ultimaMedida_);
    ultimaMedida_ = agora;
    float* w = janela_.data();
    const auto pico = [&](const AnalyserNode& a) {
        a.getFloatTimeDomainData(w, a.fftSize());
        return picoDb(w, a.fftSize());
    };
    const auto rms = [&](const AnalyserNode& a) {
        a.getFloatTimeDomainData(w, a.fftSize());
        return rmsDb(w, a.fftSize());
    };
    for (int i = 0; i < kCanais; ++i) {
        Medidor& m = med_[i];
        if (atualizar(m, pico(faixas[i]->nivel), dt) && registrarClip(m.ultimoClip, agora)) ++contagem_.canais[i];
        m.grave = rms(faixas[i]->grave);
    }
    const bool clipL = atualizar(medL_, pico(medL), dt);
    const bool clipR = atualizar(medR_, pico(medR), dt);
    if ((clipL || clipR) && registrarClip(clipMaster_, agora)) ++contagem_.master;
    graveMaster_ = rms(graveMasterA);
    micNivel.getFloatTimeDomainData(w, micNivel.fftSize());
    micDb_ = picoDb(w, micNivel.fftSize());
    // TALK OVER: a speaking microphone ducks the channels (not itself, nor what runs through the insert).
    const bool abafar = micModo_ == "TALK OVER" && micDb_ > kTalkOverLimiar;
    if (abafar != abafado_) {
        abafado_ = abafar;
        barraCanais.gain.setTargetAtTime(abafar ? kTalkOverGanho : 1, ctx.currentTime(),
                                         abafar ? kTalkOverDesce : kTalkOverVolta);
    }
}

double SomDjm::nivelMic(double agora) {
    medir(agora);
    return micDb_;
}

const SomDjm::Medidor* SomDjm::medido(int canal, double agora) {
    if (!faixa(canal)) return nullptr;
    medir(agora);
    return &med_[canal - 1];
}

double SomDjm::nivel(int canal, double agora) {
    const Medidor* m = medido(canal, agora);
    return m ? m->mostrado : kDbPiso;
}

double SomDjm::nivelMaster(double agora) {
    medir(agora);
    return std::max(medL_.mostrado, medR_.mostrado);
}

std::array<double, 2> SomDjm::nivelMasterLR(double agora) {
    medir(agora);
    return {medL_.mostrado, medR_.mostrado};
}

bool SomDjm::clipou(int canal, double agora, double janelaMs) {
    const Medidor* m = medido(canal, agora);
    return m && agora - m->ultimoClip <= janelaMs / 1000;
}

bool SomDjm::clipouMaster(double agora, double janelaMs) {
    medir(agora);
    return agora - clipMaster_ <= janelaMs / 1000;
}

double SomDjm::grave(int canal, double agora) {
    const Medidor* m = medido(canal, agora);
    return m ? m->grave : kDbPiso;
}

double SomDjm::graveMaster(double agora) {
    medir(agora);
    return graveMaster_;
}

std::vector<int> SomDjm::canaisComGrave(double agora, double limite) {
    medir(agora);
    std::vector<int> r;
    for (int i = 0; i < kCanais; ++i)
        if (med_[i].grave > limite) r.push_back(i + 1);
    return r;
}

bool SomDjm::somouGrave(double agora, double limite) {
    return canaisComGrave(agora, limite).size() >= 2;
}

int SomDjm::segmentos(int canal, double agora) {
    medir(agora);
    if (!ligado()) return 0;
    double nivelDb;
    if (canal == 0) {
        nivelDb = std::max(medL_.mostrado, medR_.mostrado);
        if (agora - clipMaster_ <= kClipSegura) return 15;
    } else {
        if (!faixa(canal)) return 0;
        const Medidor& m = med_[canal - 1];
        nivelDb = m.mostrado;
        if (agora - m.ultimoClip <= kClipSegura) return 15;
    }
    int n = 0;
    for (double s : kSegmentos)
        if (s <= nivelDb) ++n;
    return n;
}

}  // namespace zunda::engine::djm
