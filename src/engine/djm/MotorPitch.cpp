#include "engine/djm/MotorPitch.h"

#include <cmath>
#include <numbers>

#include "engine/djm/MotorBase.h"

namespace zunda::engine::djm {

namespace {

constexpr int kPontos = 2049;
constexpr double kTcPitch = 0.010;
constexpr double kTonsNoFimDoFreio = 0.97;  // the pitch falls to 1 − 0.97

template <typename F>
std::vector<float> curva(F f) {
    std::vector<float> c(kPontos);
    for (int k = 0; k < kPontos; ++k)
        c[static_cast<std::size_t>(k)] = static_cast<float>(f(-1.0 + 2.0 * k / (kPontos - 1)));
    return c;
}

}  // namespace

std::vector<float> curvaDobra() {
    return curva([](double x) { return x < 0 ? x + 1 : x - 1; });
}

std::vector<float> curvaJanela() {
    return curva([](double x) {
        const double c = std::cos(std::numbers::pi * x / 2);
        return c * c;
    });
}

MotorPitch::MotorPitch(AudioContext& ctx)
    : serra(ctx, Oscillator::Type::Sawtooth, 0.0f),
      sinal(ctx, 1.0f),
      dobra(ctx),
      janelaA(ctx),
      janelaB(ctx),
      meiaJanelaA(ctx, static_cast<float>(kJanelaPitch / 2)),
      meiaJanelaB(ctx, static_cast<float>(kJanelaPitch / 2)),
      atrasoA(ctx, 1.0),
      atrasoB(ctx, 1.0),
      tapA(ctx, 0.0f),
      tapB(ctx, 0.0f),
      volume(ctx, 1.0f),
      molhado(ctx, 1.0f),
      seco(ctx, 0.0f) {
    dobra.setCurve(curvaDobra());
    janelaA.setCurve(curvaJanela());
    janelaB.setCurve(curvaJanela());
    const double agora = ctx.currentTime();
    for (DelayLine* d : {&atrasoA, &atrasoB})
        d->delayTime.setValueAtTime(static_cast<float>(kJanelaPitch / 2), agora);
    atrasoA.delayTime.connect(&modA_);
    atrasoB.delayTime.connect(&modB_);
    tapA.gain.connect(&janA_);
    tapB.gain.connect(&janB_);
    for (BlocoDeAudio* b : {&modA_, &modB_, &janA_, &janB_})
        b->clear(1);
    serra.start(agora);
}

void MotorPitch::razao(double r) {
    const double agora = serra.frequency.context().currentTime();
    serra.frequency.cancelScheduledValues(agora);
    serra.frequency.setTargetAtTime(static_cast<float>(std::fabs(1 - r) / kJanelaPitch), agora, kTcPitch);
    ja(sinal.gain, r < 1 ? 1 : -1);
}

void MotorPitch::frear(double T) {
    const double agora = serra.frequency.context().currentTime();
    ja(molhado.gain, 1);
    ja(seco.gain, 0);
    ja(sinal.gain, 1);
    ja(serra.frequency, 0);
    serra.frequency.linearRampToValueAtTime(static_cast<float>(kTonsNoFimDoFreio / kJanelaPitch), agora + T);
    ja(volume.gain, 1);
    volume.gain.linearRampToValueAtTime(0.0f, agora + T);
}

void MotorPitch::soltar() {
    const double agora = volume.gain.context().currentTime();
    volume.gain.cancelScheduledValues(agora);
    volume.gain.setTargetAtTime(1.0f, agora, kTcPitch);
}

void MotorPitch::misturar(bool molhar) {
    alvo(molhado.gain, molhar ? 1 : 0);
    alvo(seco.gain, molhar ? 0 : 1);
}

void MotorPitch::process(const BlocoDeAudio& in, BlocoDeAudio& out) noexcept {
    if (in.silent && quieto_) {
        // Nothing in and both taps empty: only the clocks move.
        for (Param* p : {&serra.frequency, &serra.detune, &sinal.gain, &meiaJanelaA.gain, &meiaJanelaB.gain, &tapA.gain,
                         &tapB.gain, &volume.gain, &molhado.gain, &seco.gain})
            p->render();
        for (BlocoDeAudio* b : {&modA_, &modB_, &janA_, &janB_})
            b->clear(1);
        atrasoA.process(in, a_);
        atrasoB.process(in, b_);
        out.clear(2);
        return;
    }
    serra.process(s_);
    sinal.process(s_, sinalizada_);
    dobra.process(sinalizada_, movida_);
    janelaA.process(sinalizada_, janA_);
    janelaB.process(movida_, janB_);
    meiaJanelaA.process(sinalizada_, modA_);
    meiaJanelaB.process(movida_, modB_);
    atrasoA.process(in, a_);
    atrasoB.process(in, b_);
    tapA.process(a_, c_);
    tapB.process(b_, a_);
    c_.mixFrom(a_);
    volume.process(c_, a_);
    molhado.process(a_, out);
    seco.process(in, b_);
    out.mixFrom(b_);
    quieto_ = in.silent && c_.silent;
}

}  // namespace zunda::engine::djm
