#include "engine/djm/BeatInsert.h"

#include <algorithm>
#include <cmath>

#include "engine/djm/MotorBase.h"

namespace zunda::engine::djm {

namespace {

constexpr double kTMinimo = 0.02, kTMaximo = 16;
constexpr float kQBanda = 0.707f;
constexpr double kGraveMedio = 250, kMedioAgudo = 2500;  // Hz
// LEVEL/DEPTH at its minimum leaves PITCH's sound untouched.
constexpr double kNivelMinimoPitch = 0.02;
constexpr double kPctReverbPadrao = 50;

std::size_t indice(Motor m) {
    return static_cast<std::size_t>(m);
}

}  // namespace

namespace {

constexpr EfeitoDoMotor kEfeitosDoMotor[] = {
    {"delay", {Motor::beat, true, true}},         {"echo", {Motor::beat, true, true}},
    {"reverb", {Motor::beat, true, true}},        {"flanger", {Motor::beat, true, false}},
    {"pingpong", {Motor::pingpong, true, true}},  {"spiral", {Motor::spiral, true, true}},
    {"trans", {Motor::trans, false, false}},      {"filter", {Motor::filtro, false, false}},
    {"phaser", {Motor::phaser, false, false}},    {"pitch", {Motor::pitch, false, false}},
    {"vinylbrake", {Motor::pitch, false, false}}, {"roll", {Motor::roll, false, false}},
    {"sliproll", {Motor::roll, false, false}},    {"helix", {Motor::roll, false, false}},
};

}  // namespace

std::span<const EfeitoDoMotor> efeitosDoMotor() {
    return kEfeitosDoMotor;
}

std::optional<FamiliaBeat> familiaBeat(std::string_view e) {
    for (const EfeitoDoMotor& m : kEfeitosDoMotor)
        if (m.id == e) return m.familia;
    return std::nullopt;
}

BeatInsert::BeatInsert(AudioContext& context, BeatFX& fx)
    : ctx(context),
      seco(context, 1.0f),
      cheio(context, 1.0f),
      graveBaixa(context, Biquad::Type::Lowpass),
      medioAlta(context, Biquad::Type::Highpass),
      medioBaixa(context, Biquad::Type::Lowpass),
      agudoAlta(context, Biquad::Type::Highpass),
      envioBanda{Gain(context, 0.0f), Gain(context, 0.0f), Gain(context, 0.0f)},
      secoBanda{Gain(context, 0.0f), Gain(context, 0.0f), Gain(context, 0.0f)},
      portao(context, 0.0f),
      entradaMotor{Gain(context, 0.0f), Gain(context, 0.0f), Gain(context, 0.0f), Gain(context, 0.0f),
                   Gain(context, 0.0f), Gain(context, 0.0f), Gain(context, 0.0f), Gain(context, 0.0f)},
      saidaMotor{Gain(context, 0.0f), Gain(context, 0.0f), Gain(context, 0.0f), Gain(context, 0.0f),
                 Gain(context, 0.0f), Gain(context, 0.0f), Gain(context, 0.0f), Gain(context, 0.0f)},
      beat(fx),
      pingpong(context),
      spiral(context),
      trans(context),
      filtro(context),
      phaser(context),
      pitch(context),
      roll(context) {
    afinar(graveBaixa, kGraveMedio, kQBanda);
    afinar(medioAlta, kGraveMedio, kQBanda);
    afinar(medioBaixa, kMedioAgudo, kQBanda);
    afinar(agudoAlta, kMedioAgudo, kQBanda);
    beat.setOn(true);
}

// ---- UI thread ----------------------------------------------------------------------

void BeatInsert::configurar(const ConfiguracaoBeat& e) {
    const std::optional<FamiliaBeat> f = familiaBeat(e.efeito);
    const bool mudou = primeira_ || e.efeito != ultima_.efeito;
    const bool comecou = e.on && (!ultima_.on || mudou || e.reiniciar);
    const auto eh = [&](Motor m) { return f && f->motor == m; };

    for (int k = 0; k < kMotores; ++k) {
        const Motor m = static_cast<Motor>(k);
        alvo(entradaMotor[indice(m)].gain, eh(m) ? 1 : 0);
        alvo(saidaMotor[indice(m)].gain, eh(m) && (e.on || f->rastro) ? 1 : 0);
    }
    alvo(portao.gain, e.on ? 1 : 0);

    const BandasFx& b = e.bandas;
    const bool todas = b.low && b.mid && b.hi;
    const bool substitui = e.on && f && !f->aditivo;
    alvo(cheio.gain, todas ? 1 : 0);
    alvo(seco.gain, substitui ? 0 : 1);
    const bool acesas[3] = {b.low, b.mid, b.hi};
    for (std::size_t k = 0; k < 3; ++k) {
        alvo(envioBanda[k].gain, !todas && acesas[k] ? 1 : 0);
        alvo(secoBanda[k].gain, substitui && !todas && !acesas[k] ? 1 : 0);
    }

    const double T = std::clamp(std::isfinite(e.T) ? e.T : kTMinimo, kTMinimo, kTMaximo);
    const double n = std::clamp(std::isfinite(e.nivel) ? e.nivel : 0.0, 0.0, 1.0);

    if (mudou) beat.setType(e.efeito);
    beat.setBpm(e.bpm);
    beat.setBeats(e.beats);
    beat.setDepth(e.efeito == "reverb" ? n * (0.25 + 0.75 * e.pct.value_or(kPctReverbPadrao) / 100) : n);

    pingpong.configurar(T, n);
    spiral.configurar(T, n);

    // The trans wave, the brake and the roll's capture belong to their own
    // effects: another effect leaves them at rest (and idle).
    const bool transLigado = e.on && eh(Motor::trans);
    if (eh(Motor::trans) && (comecou || T != trans.periodo())) trans.novaOnda(T);
    trans.definir(transLigado, n);

    filtro.configurar(T, n);
    phaser.configurar(T, n);

    if (e.efeito == "vinylbrake") {
        if (comecou) pitch.frear(T);
        if (!e.on) pitch.soltar();
    } else if (e.efeito == "pitch") {
        pitch.soltar();
        if (e.pct) pitch.razao(1 + *e.pct / 100);
        pitch.misturar(n > kNivelMinimoPitch);
    }

    const bool rolando = e.on && eh(Motor::roll);
    const bool helix = e.efeito == "helix";
    if (rolando && (comecou || T != roll.periodo())) {
        roll.capturar(T, n, helix);
    } else if (rolando) {
        roll.misturar(n, helix);
    } else if (roll.periodo() != 0 || primeira_) {
        roll.parar();
    }

    ultima_ = e;
    primeira_ = false;
}

// ---- audio thread -------------------------------------------------------------------

void BeatInsert::processBanda(int b, const BlocoDeAudio& banda) noexcept {
    const auto k = static_cast<std::size_t>(b);
    envioBanda[k].process(banda, t1_);
    feed_.mixFrom(t1_);
    secoBanda[k].process(banda, t2_);
    secas_.mixFrom(t2_);
}

void BeatInsert::processMotor(Motor m, const BlocoDeAudio& in, BlocoDeAudio& out) noexcept {
    switch (m) {
        case Motor::beat:
            beat.process(in, out);
            break;
        case Motor::pingpong:
            pingpong.process(in, out);
            break;
        case Motor::spiral:
            spiral.process(in, out);
            break;
        case Motor::trans: {
            Param& g = entradaMotor[indice(m)].gain;
            trans.process(in, out, !(g.isConstant() && g.constantValue() == 0.0f));
            break;
        }
        case Motor::filtro:
            filtro.process(in, out);
            break;
        case Motor::phaser:
            phaser.process(in, out);
            break;
        case Motor::pitch:
            pitch.process(in, out);
            break;
        case Motor::roll:
            roll.process(in, out);
            break;
    }
}

void BeatInsert::process(const BlocoDeAudio& in, BlocoDeAudio& out) noexcept {
    x_.copyFrom(in);
    if (x_.channels == 1) {
        std::copy(x_.data[0], x_.data[0] + kQuantumFrames, x_.data[1]);
        x_.channels = 2;
    }
    out.clear(2);
    seco.process(x_, t1_);
    out.mixFrom(t1_);
    cheio.process(x_, feed_);

    // Bands: a band with neither send nor dry open skips its filters, which
    // then start again from rest.
    secas_.clear(2);
    Biquad* filtros[3][2] = {{&graveBaixa, nullptr}, {&medioAlta, &medioBaixa}, {&agudoAlta, nullptr}};
    for (int b = 0; b < 3; ++b) {
        const auto k = static_cast<std::size_t>(b);
        envioBanda[k].gain.render();
        secoBanda[k].gain.render();
        if (fechado(envioBanda[k].gain) && fechado(secoBanda[k].gain)) {
            for (Biquad* f : filtros[b])
                if (f) {
                    relogios(*f);
                    if (!bandaQuieta_[k]) f->reset();
                }
            bandaQuieta_[k] = true;
            continue;
        }
        bandaQuieta_[k] = false;
        filtros[b][0]->process(x_, banda_);
        if (filtros[b][1]) {
            filtros[b][1]->process(banda_, t2_);
            banda_.copyFrom(t2_);
        }
        processBanda(b, banda_);
    }
    out.mixFrom(secas_);

    portao.process(feed_, portado_);
    for (int k = 0; k < kMotores; ++k) {
        const Motor m = static_cast<Motor>(k);
        entradaMotor[indice(m)].process(portado_, motorIn_);
        processMotor(m, motorIn_, motorOut_);
        saidaMotor[indice(m)].process(motorOut_, t1_);
        out.mixFrom(t1_);
    }
}

}  // namespace zunda::engine::djm
