#include "engine/Oscillator.h"

#include <cmath>
#include <numbers>

namespace zunda::engine {

namespace {
enum Kind : std::int64_t { kType, kStart, kStop };
}  // namespace

Oscillator::Oscillator(AudioContext& ctx, Type type, float initialFrequency) noexcept
    : frequency(ctx, initialFrequency, -static_cast<float>(ctx.sampleRate() / 2),
                static_cast<float>(ctx.sampleRate() / 2)),
      detune(ctx, 0.0f, -153600.0f, 153600.0f),
      ctx_(ctx),
      type_(type) {}

void Oscillator::post(std::int64_t kind, double time, double value) noexcept {
    ctx_.post(command(&Oscillator::aplicarComando, this, kind, time, value));
}

void Oscillator::setType(Type type) noexcept {
    post(kType, 0, static_cast<double>(type));
}
void Oscillator::start(double when) noexcept {
    post(kStart, when, 0);
}
void Oscillator::stop(double when) noexcept {
    post(kStop, when, 0);
}

void Oscillator::aplicarComando(const Comando& c) noexcept {
    auto* o = static_cast<Oscillator*>(c.target);
    const std::int64_t now = o->ctx_.quantumFrame();
    switch (c.i) {
        case kType:
            o->type_ = static_cast<Type>(static_cast<int>(c.a));
            break;
        case kStart:
            o->schedule_.start(o->ctx_.frameOf(c.time), now);
            break;
        case kStop:
            o->schedule_.stop(o->ctx_.frameOf(c.time), now);
            break;
        default:
            break;
    }
}

void Oscillator::process(BlocoDeAudio& out) noexcept {
    frequency.render();
    detune.render();
    const std::int64_t n0 = ctx_.quantumFrame();
    if (schedule_.silentFrom(n0)) {
        out.clear(1);
        return;
    }
    out.channels = 1;
    out.silent = false;
    float* y = out.data[0];
    const double fs = ctx_.sampleRate();
    const bool constant = frequency.isConstant() && detune.isConstant();
    const double fixedStep = constant ? frequency.constantValue() * std::exp2(detune.constantValue() / 1200.0) / fs : 0;
    for (int i = 0; i < kQuantumFrames; ++i) {
        const std::int64_t n = n0 + i;
        if (!schedule_.sounds(n)) {
            y[i] = 0.0f;
            continue;
        }
        if (!schedule_.begun) {
            schedule_.begun = true;
            phase_ = 0;
        }
        const double p = phase_;
        switch (type_) {
            case Type::Sine:
                y[i] = static_cast<float>(std::sin(2 * std::numbers::pi * p));
                break;
            case Type::Square:
                y[i] = p < 0.5 ? 1.0f : -1.0f;
                break;
            case Type::Sawtooth:
                y[i] = static_cast<float>(p < 0.5 ? 2 * p : 2 * p - 2);
                break;
        }
        const double step = constant ? fixedStep : frequency[i] * std::exp2(detune[i] / 1200.0) / fs;
        phase_ += step;
        phase_ -= std::floor(phase_);
    }
}

}  // namespace zunda::engine
