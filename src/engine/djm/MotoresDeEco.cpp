#include "engine/djm/MotoresDeEco.h"

#include <algorithm>

#include "engine/djm/MotorBase.h"

namespace zunda::engine::djm {

namespace {
constexpr double kTcPingPong = 0.020;
constexpr double kTcSpiral = 0.050;
constexpr float kQ = 0.707f;
}  // namespace

MotorPingPong::MotorPingPong(AudioContext& ctx)
    : atrasoA(ctx, kAtrasoMaximo), atrasoB(ctx, kAtrasoMaximo), retorno(ctx, 0.5f), molhado(ctx, 0.5f) {}

void MotorPingPong::configurar(double T, double n) {
    alvo(atrasoA.delayTime, T, kTcPingPong);
    alvo(atrasoB.delayTime, T, kTcPingPong);
    alvo(retorno.gain, 0.3 + 0.5 * n);
    alvo(molhado.gain, n);
}

void MotorPingPong::process(const BlocoDeAudio& in, BlocoDeAudio& out) noexcept {
    atrasoA.begin();
    atrasoB.begin();
    retorno.gain.render();
    if (in.silent && atrasoA.drained() && atrasoB.drained()) {
        molhado.gain.render();
        out.clear(2);
        return;
    }
    float x[kQuantumFrames];
    in.downmixTo(x);
    float maxA = 0, maxB = 0;
    for (int i = 0; i < kQuantumFrames; ++i) {
        const float a = atrasoA.read(0, i);
        const float b = atrasoB.read(0, i);
        const float w = semDenormal(x[i] + retorno.gain[i] * b);
        atrasoA.write(0, i, w);
        atrasoB.write(0, i, semDenormal(a));
        maxA = std::max(maxA, std::fabs(w));
        maxB = std::max(maxB, std::fabs(a));
        par_.data[0][i] = a;
        par_.data[1][i] = b;
    }
    atrasoA.end();
    atrasoB.end();
    atrasoA.noteInput(maxA < kPisoDoRastro);
    atrasoB.noteInput(maxB < kPisoDoRastro);
    par_.channels = 2;
    par_.silent = false;
    molhado.process(par_, out);
}

MotorSpiral::MotorSpiral(AudioContext& ctx)
    : atraso(ctx, kAtrasoMaximo), passaAlta(ctx, Biquad::Type::Highpass), retorno(ctx, 0.8f), molhado(ctx, 0.5f) {
    const double agora = ctx.currentTime();
    passaAlta.frequency.setValueAtTime(250, agora);
    passaAlta.Q.setValueAtTime(kQ, agora);
}

void MotorSpiral::configurar(double T, double n) {
    alvo(atraso.delayTime, T, kTcSpiral);
    alvo(retorno.gain, 0.72 + 0.22 * n);
    alvo(molhado.gain, n);
}

void MotorSpiral::process(const BlocoDeAudio& in, BlocoDeAudio& out) noexcept {
    atraso.begin();
    retorno.gain.render();
    if (in.silent && atraso.drained()) {
        // Nothing in, nothing left in the loop: only the clocks move.
        relogios(passaAlta);
        if (!filtroQuieto_) passaAlta.reset();
        filtroQuieto_ = true;
        molhado.gain.render();
        out.clear(2);
        return;
    }
    filtroQuieto_ = false;
    passaAlta.prepare();
    float escrito = 0;
    for (int c = 0; c < 2; ++c) {
        const float* x = in.data[in.channels > 1 ? c : 0];
        for (int i = 0; i < kQuantumFrames; ++i) {
            const float d = atraso.read(c, i);
            const float w = semDenormal(x[i] + retorno.gain[i] * passaAlta.tick(c, i, d));
            atraso.write(c, i, w);
            escrito = std::max(escrito, std::fabs(w));
            atrasado_.data[c][i] = d;
        }
    }
    atraso.end();
    atraso.noteInput(escrito < kPisoDoRastro);
    atrasado_.channels = 2;
    atrasado_.silent = false;
    molhado.process(atrasado_, out);
}

}  // namespace zunda::engine::djm
