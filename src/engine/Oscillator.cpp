#include "engine/Oscillator.h"

#include <cmath>
#include <numbers>

namespace zunda::engine {

namespace {
enum Kind : std::int64_t { kType, kStart, kStop };

std::int64_t frameOf(double time, double fs) { return static_cast<std::int64_t>(std::ceil(time * fs - 1e-6)); }
}  // namespace

Oscillator::Oscillator(AudioContext& ctx, Type type, float initialFrequency) noexcept
    : frequency(ctx, initialFrequency, -static_cast<float>(ctx.sampleRate() / 2),
                static_cast<float>(ctx.sampleRate() / 2)),
      detune(ctx, 0.0f, -153600.0f, 153600.0f),
      ctx_(ctx),
      type_(type) {}

void Oscillator::setType(Type type) noexcept {
    Command c;
    c.apply = &Oscillator::applyCommand;
    c.target = this;
    c.i = kType;
    c.a = static_cast<double>(type);
    ctx_.post(c);
}

void Oscillator::start(double when) noexcept {
    Command c;
    c.apply = &Oscillator::applyCommand;
    c.target = this;
    c.i = kStart;
    c.time = when;
    ctx_.post(c);
}

void Oscillator::stop(double when) noexcept {
    Command c;
    c.apply = &Oscillator::applyCommand;
    c.target = this;
    c.i = kStop;
    c.time = when;
    ctx_.post(c);
}

void Oscillator::applyCommand(const Command& c) noexcept {
    auto* o = static_cast<Oscillator*>(c.target);
    const double fs = o->ctx_.sampleRate();
    switch (c.i) {
        case kType: o->type_ = static_cast<Type>(static_cast<int>(c.a)); break;
        case kStart:
            o->startFrame_ = std::max(frameOf(c.time, fs), o->ctx_.quantumFrame());
            o->stopFrame_ = INT64_MAX;
            o->running_ = false;
            break;
        case kStop:
            if (o->startFrame_ >= 0) o->stopFrame_ = std::max(frameOf(c.time, fs), o->ctx_.quantumFrame());
            break;
        default: break;
    }
}

void Oscillator::process(AudioBlock& out) noexcept {
    frequency.render();
    detune.render();
    const std::int64_t n0 = ctx_.quantumFrame();
    const std::int64_t n1 = n0 + kQuantumFrames;
    if (startFrame_ < 0 || startFrame_ >= n1 || stopFrame_ <= n0) {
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
        if (n < startFrame_ || n >= stopFrame_) {
            y[i] = 0.0f;
            continue;
        }
        if (!running_) {
            running_ = true;
            phase_ = 0;
        }
        const double p = phase_;
        switch (type_) {
            case Type::Sine: y[i] = static_cast<float>(std::sin(2 * std::numbers::pi * p)); break;
            case Type::Square: y[i] = p < 0.5 ? 1.0f : -1.0f; break;
            case Type::Sawtooth: y[i] = static_cast<float>(p < 0.5 ? 2 * p : 2 * p - 2); break;
        }
        const double step = constant ? fixedStep : frequency[i] * std::exp2(detune[i] / 1200.0) / fs;
        phase_ += step;
        phase_ -= std::floor(phase_);
    }
}

}  // namespace zunda::engine
