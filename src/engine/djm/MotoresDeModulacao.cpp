#include "engine/djm/MotoresDeModulacao.h"

#include "engine/djm/MotorBase.h"

namespace zunda::engine::djm {

namespace {

constexpr double kTcOnda = 0.050;  // the LFOs glide to a new step length

}  // namespace

// ---- trans --------------------------------------------------------------------------

MotorTrans::MotorTrans(AudioContext& ctx)
    : quadrada(ctx, Oscillator::Type::Square, 1.0f), degrau(ctx), profundidade(ctx, 0.0f), amplificador(ctx, 1.0f) {
    degrau.setCurve({0.0f, 0.0f, 1.0f, 1.0f});
    amplificador.gain.connect(&mod_);
    mod_.clear(1);
}

void MotorTrans::novaOnda(double T) {
    const double agora = quadrada.frequency.context().currentTime();
    quadrada.frequency.cancelScheduledValues(agora);
    quadrada.frequency.setValueAtTime(static_cast<float>(1.0 / T), agora);
    quadrada.start(agora);  // phase 0: the step opens now
    periodo_ = T;
}

void MotorTrans::definir(bool on, double n) {
    alvo(amplificador.gain, on ? 1 - n : 1);
    alvo(profundidade.gain, on ? n : 0);
}

void MotorTrans::process(const BlocoDeAudio& in, BlocoDeAudio& out, bool ativo) noexcept {
    if (!ativo && in.silent) {
        relogios(quadrada);
        profundidade.gain.render();
        mod_.clear(1);
        amplificador.process(in, out);
        out.clear(2);
        return;
    }
    quadrada.process(onda_);
    if (onda_.silent) {
        // No square wave yet: nothing to add.
        profundidade.gain.render();
        mod_.clear(1);
    } else {
        degrau.process(onda_, forma_);
        profundidade.process(forma_, mod_);
    }
    amplificador.process(in, out);
    if (out.channels == 1) {
        std::copy(out.data[0], out.data[0] + kQuantumFrames, out.data[1]);
        out.channels = 2;
    }
}

// ---- the LFO of filter and phaser -------------------------------------------------------

OndaDeDetune::OndaDeDetune(AudioContext& ctx, float profundidadeInicial)
    : lfo(ctx, Oscillator::Type::Sine, 0.5f), profundidade(ctx, profundidadeInicial) {
    mod.clear(1);
    lfo.start(ctx.currentTime());
}

void OndaDeDetune::mover() noexcept {
    lfo.process(onda_);
    profundidade.process(onda_, mod);
}

void OndaDeDetune::parar() noexcept {
    relogios(lfo);
    profundidade.gain.render();
    mod.clear(1);
}

// ---- filter -------------------------------------------------------------------------

MotorFiltro::MotorFiltro(AudioContext& ctx)
    : passaBaixa(ctx, Biquad::Type::Lowpass), molhado(ctx, 1.0f), seco(ctx, 0.0f), onda(ctx, 0.0f) {
    afinar(passaBaixa, 1800, 6);
    passaBaixa.detune.connect(&onda.mod);
}

void MotorFiltro::configurar(double T, double n) {
    alvo(onda.lfo.frequency, 1 / T, kTcOnda);
    alvo(onda.profundidade.gain, 1200 + 2800 * n);
    alvo(molhado.gain, 0.35 + 0.65 * n);
    alvo(seco.gain, 0.65 * (1 - n));
}

void MotorFiltro::process(const BlocoDeAudio& in, BlocoDeAudio& out) noexcept {
    if (in.silent && quieto_) {
        onda.parar();
        relogios(passaBaixa);
        molhado.gain.render();
        seco.gain.render();
        out.clear(2);
        return;
    }
    onda.mover();
    passaBaixa.process(in, a_);
    molhado.process(a_, out);
    seco.process(in, b_);
    out.mixFrom(b_);
    quieto_ = out.silent;
}

// ---- phaser -------------------------------------------------------------------------

MotorPhaser::MotorPhaser(AudioContext& ctx)
    : passaTudo{Biquad(ctx, Biquad::Type::Allpass), Biquad(ctx, Biquad::Type::Allpass),
                Biquad(ctx, Biquad::Type::Allpass), Biquad(ctx, Biquad::Type::Allpass)},
      molhado(ctx, 0.7f),
      seco(ctx, 1.0f),
      onda(ctx, 1800.0f) {
    const float hz[] = {700, 960, 1220, 1480};
    for (int k = 0; k < 4; ++k) {
        afinar(passaTudo[static_cast<std::size_t>(k)], hz[k], 0.6f);
        passaTudo[static_cast<std::size_t>(k)].detune.connect(&onda.mod);
    }
}

void MotorPhaser::configurar(double T, double n) {
    alvo(onda.lfo.frequency, 1 / T, kTcOnda);
    alvo(molhado.gain, 0.3 + 0.7 * n);
}

void MotorPhaser::process(const BlocoDeAudio& in, BlocoDeAudio& out) noexcept {
    if (in.silent && quieto_) {
        onda.parar();
        for (Biquad& f : passaTudo)
            relogios(f);
        molhado.gain.render();
        seco.gain.render();
        out.clear(2);
        return;
    }
    onda.mover();
    passaTudo[0].process(in, a_);
    passaTudo[1].process(a_, b_);
    passaTudo[2].process(b_, a_);
    passaTudo[3].process(a_, b_);
    molhado.process(b_, out);
    seco.process(in, a_);
    out.mixFrom(a_);
    quieto_ = out.silent;
}

}  // namespace zunda::engine::djm
