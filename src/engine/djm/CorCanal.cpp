#include "engine/djm/CorCanal.h"

#include <algorithm>
#include <cmath>
#include <random>

#include "engine/FecharLaco.h"
#include "engine/djm/Ajustes.h"
#include "engine/djm/LeisDjm.h"
#include "engine/mixer/LeisDoMixer.h"

namespace zunda::engine::djm {

namespace {

constexpr double kEcoMaximo = 3.9;  // seconds, within the line's 4
constexpr double kBpmPadrao = 128;
// The echo's filter without a resonant peak (Butterworth, Q in dB): at full
// feedback (0.9) a filter peak above 1 would make the loop grow without end.
constexpr double kQSemPico = -3.0103;
constexpr BlocoDeAudio kSilencio{};

enum class Tipo { nenhum, space, dubecho, sweep, noise, crush };

Tipo tipoDe(std::string_view t) noexcept {
    if (t == "space") return Tipo::space;
    if (t == "dubecho") return Tipo::dubecho;
    if (t == "sweep") return Tipo::sweep;
    if (t == "noise") return Tipo::noise;
    if (t == "crush") return Tipo::crush;
    return Tipo::nenhum;
}

void alvo(Param& p, double v) {
    djm::alvo(p, v, kTcCor);
}

// A side filter: low-pass swept from the left pair on the left of the centre,
// high-pass swept from the right pair on the right.
struct Lado {
    double esqDe, esqPara, dirDe, dirPara;
};
void lado(Biquad& f, const Lado& l, bool esquerda, double a) {
    const Biquad::Type t = esquerda ? Biquad::Type::Lowpass : Biquad::Type::Highpass;
    if (f.type() != t) f.setType(t);
    alvo(f.frequency, esquerda ? expo(l.esqDe, l.esqPara, a) : expo(l.dirDe, l.dirPara, a));
}

std::mt19937 gerador() {
    return std::mt19937{std::random_device{}()};
}

}  // namespace

CorCanal::CorCanal(AudioContext& ctx, std::shared_ptr<const AudioBuffer> sala,
                   std::shared_ptr<const AudioBuffer> ruidoBuf)
    : seco(ctx, 1.0f),
      envioEspaco(ctx, 0.0f),
      espaco(ctx),
      filtroEspaco(ctx, Biquad::Type::Lowpass),
      retornoEspaco(ctx, 0.8f),
      envioEco(ctx, 0.0f),
      eco(ctx, 4.0),
      filtroEco(ctx, Biquad::Type::Lowpass),
      realimentacao(ctx, 0.5f),
      passaBanda(ctx, Biquad::Type::Bandpass),
      ganhoSweep(ctx, 0.0f),
      ruido(ctx),
      filtroRuido(ctx, Biquad::Type::Lowpass),
      ganhoRuido(ctx, 0.0f),
      preCrush(ctx, 1.0f),
      crush(ctx),
      posCrush(ctx, 1.0f),
      filtroCrush(ctx, Biquad::Type::Lowpass),
      ganhoCrush(ctx, 0.0f) {
    espaco.setBuffer(sala);
    afinar(filtroEspaco, 20000, 0.707);
    afinar(filtroEco, 8000, kQSemPico);
    afinar(passaBanda, 1000, 2);
    afinar(filtroRuido, 20000, 1.5);
    filtroCrush.frequency.setValueAtTime(20000, ctx.currentTime());
    crush.setCurve(curvaCrush(256));
    ruido.setBuffer(std::move(ruidoBuf));
    ruido.setLoop(true);
    ruido.start(ctx.currentTime());
    a_.clear(2);
    b_.clear(2);
    x_.clear(2);
    out_.clear(2);
}

// ---- UI thread ---------------------------------------------------------------

void CorCanal::aplicar(std::string_view tipoTexto, double v, double p, double bpm) {
    const Tipo tipo = tipoDe(tipoTexto);
    p = std::clamp(p, 0.0, 1.0);
    const double a = quantoCor(v);
    const bool esquerda = v < 0.5;
    const bool ativo = tipo != Tipo::nenhum && corAtiva(a);
    const auto se = [&](Tipo t, double valor) { return ativo && tipo == t ? valor : 0.0; };

    alvo(envioEspaco.gain, se(Tipo::space, a));
    alvo(envioEco.gain, se(Tipo::dubecho, std::min(1.0, 1.4 * a)));
    alvo(ganhoSweep.gain, se(Tipo::sweep, a));
    alvo(ganhoRuido.gain, se(Tipo::noise, a * 0.16 * (0.4 + p)));
    alvo(ganhoCrush.gain, se(Tipo::crush, a));
    alvo(seco.gain, !ativo ? 1 : tipo == Tipo::sweep ? 1 - 0.95 * a : tipo == Tipo::crush ? 1 - a : 1);
    // Another effect cuts the echo's tail; the knob back at the centre lets it ring out.
    if (tipo != Tipo::dubecho) alvo(realimentacao.gain, 0);
    if (!ativo) return;

    switch (tipo) {
        case Tipo::space:
            lado(filtroEspaco, {18000, 500, 40, 4000}, esquerda, a);
            alvo(retornoEspaco.gain, 0.5 + 1.1 * p);
            break;
        case Tipo::dubecho: {
            lado(filtroEco, {9000, 350, 80, 3500}, esquerda, a);
            const double batida = 60 / (bpm > 0 && std::isfinite(bpm) ? bpm : kBpmPadrao);
            alvo(eco.delayTime, std::min(kEcoMaximo, 0.75 * batida));
            alvo(realimentacao.gain, 0.35 + 0.55 * p);
            break;
        }
        case Tipo::sweep:
            alvo(passaBanda.frequency, esquerda ? expo(1200, 120, a) : expo(1200, 9000, a));
            alvo(passaBanda.Q, 1 + 9 * p);
            break;
        case Tipo::noise:
            lado(filtroRuido, {20000, 250, 20, 6000}, esquerda, a);
            break;
        case Tipo::crush: {
            // A quieter signal meets the shaper's fixed steps and is scaled back: coarser steps.
            const double pre = expo(1, 0.012, a * (0.45 + 0.55 * p));
            alvo(preCrush.gain, pre);
            alvo(posCrush.gain, 1 / pre);
            lado(filtroCrush, {20000, 1800, 20, 1500}, esquerda, a);
            break;
        }
        case Tipo::nenhum:
            break;
    }
}

// ---- buffers -------------------------------------------------------------------

std::shared_ptr<const AudioBuffer> CorCanal::salaDeEco(const AudioContext& ctx, double seg) {
    const double quadros = std::floor(ctx.sampleRate() * seg);
    const auto n = quadros > 0 ? static_cast<std::size_t>(quadros) : 0;
    auto buf = std::make_shared<AudioBuffer>(2, n, ctx.sampleRate());
    const double subida = 0.012 * ctx.sampleRate();
    std::mt19937 g = gerador();
    std::uniform_real_distribution<double> ruido(-1.0, 1.0);
    for (auto& lado : buf->channels) {
        double lp = 0;
        for (std::size_t i = 0; i < n; ++i) {
            const double t = static_cast<double>(i) / static_cast<double>(n);
            double env = std::exp(-5.5 * t);
            if (static_cast<double>(i) < subida) env *= static_cast<double>(i) / subida;
            // The low-pass closes as the tail goes on: the room darkens.
            lp += (ruido(g) - lp) * (0.9 - 0.6 * t);
            lado[i] = static_cast<float>(lp * env * 0.6);
        }
    }
    return buf;
}

std::shared_ptr<const AudioBuffer> CorCanal::ruidoBranco(const AudioContext& ctx, double seg) {
    const double quadros = std::floor(ctx.sampleRate() * seg);
    const auto n = quadros > 0 ? static_cast<std::size_t>(quadros) : 0;
    auto buf = std::make_shared<AudioBuffer>(1, n, ctx.sampleRate());
    std::mt19937 g = gerador();
    std::uniform_real_distribution<float> ruido(-1.0f, 1.0f);
    for (float& s : buf->channels[0])
        s = ruido(g);
    return buf;
}

std::vector<float> CorCanal::curvaCrush(int niveis) {
    constexpr int kPontos = 4096;
    const double passo = 2.0 / std::max(1, niveis);
    std::vector<float> curva(kPontos);
    for (int i = 0; i < kPontos; ++i) {
        const double x = -1 + 2.0 * i / (kPontos - 1);
        curva[static_cast<std::size_t>(i)] = static_cast<float>(std::round(x / passo) * passo);
    }
    return curva;
}

// ---- audio thread ----------------------------------------------------------------

void CorCanal::somar(const BlocoDeAudio& w) noexcept {
    if (w.silent) return;
    if (!molhado_) {
        out_.clear(2);
        molhado_ = true;
    }
    out_.mixFrom(w);
}

void CorCanal::renderEspaco(const BlocoDeAudio& in) noexcept {
    envioEspaco.process(in, a_);
    const BlocoDeAudio* sala = &kSilencio;
    if (!a_.silent || espacoSoa_) {
        espaco.process(a_, b_);
        espacoSoa_ = !b_.silent;  // silent out: everything the convolver holds is zero
        sala = &b_;
    }
    filtroEspaco.process(*sala, a_);
    retornoEspaco.process(a_, b_);
    somar(b_);
}

void CorCanal::renderEco(const BlocoDeAudio& in) noexcept {
    envioEco.process(in, x_);
    if (x_.channels == 1) {
        std::copy(x_.data[0], x_.data[0] + kQuantumFrames, x_.data[1]);
        x_.channels = 2;
    }
    eco.begin();
    realimentacao.gain.render();
    if (x_.silent && eco.drained()) {
        filtroEco.idle();  // nothing in, nothing left in the loop
        return;
    }
    filtroEco.prepare();
    fecharLaco(eco, x_, a_, &realimentacao.gain,
               [this](int c, int i, float d) noexcept { return filtroEco.tick(c, i, d); });
    somar(a_);
}

void CorCanal::renderSweep(const BlocoDeAudio& in) noexcept {
    ganhoSweep.gain.render();
    if (fechado(ganhoSweep.gain)) {
        passaBanda.idle();
        return;
    }
    passaBanda.process(in, a_);
    ganhoSweep.process(a_, b_);
    somar(b_);
}

void CorCanal::renderRuido() noexcept {
    ruido.process(x_);  // keeps running even when not heard
    ganhoRuido.gain.render();
    if (fechado(ganhoRuido.gain)) {
        filtroRuido.idle();
        return;
    }
    filtroRuido.process(x_, a_);
    ganhoRuido.process(a_, b_);
    somar(b_);
}

void CorCanal::renderCrush(const BlocoDeAudio& in) noexcept {
    ganhoCrush.gain.render();
    if (fechado(ganhoCrush.gain)) {
        preCrush.gain.render();
        posCrush.gain.render();
        filtroCrush.idle();
        return;
    }
    preCrush.process(in, a_);
    crush.process(a_, b_);
    posCrush.process(b_, a_);
    filtroCrush.process(a_, b_);
    ganhoCrush.process(b_, a_);
    somar(a_);
}

const BlocoDeAudio& CorCanal::process(const BlocoDeAudio& in) noexcept {
    molhado_ = false;
    renderEspaco(in);
    renderEco(in);
    renderSweep(in);
    renderRuido();
    renderCrush(in);
    seco.gain.render();
    const bool inteiro = seco.gain.isConstant() && seco.gain.constantValue() == 1.0f;
    if (!molhado_) {
        if (inteiro) return in;
        seco.process(in, out_);
        return out_;
    }
    if (inteiro) {
        out_.mixFrom(in);
    } else {
        seco.process(in, a_);
        out_.mixFrom(a_);
    }
    return out_;
}

}  // namespace zunda::engine::djm
