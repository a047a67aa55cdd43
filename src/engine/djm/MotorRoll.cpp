#include "engine/djm/MotorRoll.h"

#include <algorithm>

#include "engine/djm/MotorBase.h"
#include "engine/djm/MotoresDeEco.h"

namespace zunda::engine::djm {

namespace {
constexpr double kEspera = 0.005;      // t0 after now
constexpr double kFechaAntes = 0.004;  // recording shut just before t0
constexpr double kTcParar = 0.005;
constexpr double kRetornoRoll = 0.999;  // the step repeats, held
constexpr double kRetornoHelix = 0.93;  // the step repeats, fading

double diretoDe(double n, bool helix) {
    return helix ? 1 - n / 2 : 1 - n;
}
}  // namespace

MotorRoll::MotorRoll(AudioContext& ctx)
    : atraso(ctx, kAtrasoMaximo), gravar(ctx, 0.0f), retorno(ctx, 0.0f), laco(ctx, 0.0f), direto(ctx, 1.0f) {}

void MotorRoll::capturar(double T, double n, bool helix) {
    const double agora = gravar.context().currentTime();
    const double t0 = agora + kEspera, t1 = t0 + T;
    for (Param* p : {&gravar, &retorno, &laco, &direto, &atraso.delayTime})
        p->cancelScheduledValues(agora);
    atraso.delayTime.setValueAtTime(static_cast<float>(T), t0);
    gravar.setValueAtTime(0.0f, t0 - kFechaAntes);
    gravar.setValueAtTime(1.0f, t0);
    gravar.setValueAtTime(0.0f, t1);
    retorno.setValueAtTime(0.0f, t0);
    retorno.setValueAtTime(static_cast<float>(helix ? kRetornoHelix : kRetornoRoll), t1);
    laco.setValueAtTime(0.0f, t0);
    laco.setValueAtTime(static_cast<float>(n), t1);
    direto.setValueAtTime(1.0f, t0);
    direto.setValueAtTime(static_cast<float>(diretoDe(n, helix)), t1);
    periodo_ = T;
}

void MotorRoll::misturar(double n, bool helix) {
    alvo(laco, n);
    alvo(direto, diretoDe(n, helix));
}

void MotorRoll::parar() {
    const double agora = gravar.context().currentTime();
    for (Param* p : {&gravar, &retorno, &laco, &direto, &atraso.delayTime})
        p->cancelScheduledValues(agora);
    alvo(gravar, 0, kTcParar);
    alvo(retorno, 0, kTcParar);
    alvo(laco, 0, kTcParar);
    alvo(direto, 1, kTcParar);
    periodo_ = 0;
}

void MotorRoll::process(const BlocoDeAudio& in, BlocoDeAudio& out) noexcept {
    atraso.begin();
    for (Param* p : {&gravar, &retorno, &laco, &direto})
        p->render();
    if (in.silent && atraso.drained()) {
        out.clear(2);
        return;
    }
    float escrito = 0;
    for (int c = 0; c < 2; ++c) {
        const float* x = in.data[in.channels > 1 ? c : 0];
        float* y = out.data[c];
        for (int i = 0; i < kQuantumFrames; ++i) {
            const float d = atraso.read(c, i);
            const float w = semDenormal(gravar[i] * x[i] + retorno[i] * d);
            atraso.write(c, i, w);
            escrito = std::max(escrito, std::fabs(w));
            y[i] = laco[i] * d + direto[i] * x[i];
        }
    }
    atraso.end();
    atraso.noteInput(escrito < kPisoDoRastro);
    out.channels = 2;
    out.silent = false;
}

}  // namespace zunda::engine::djm
