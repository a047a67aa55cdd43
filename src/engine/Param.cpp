#include "engine/Param.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace zunda::engine {

namespace {

enum Kind : std::int64_t { kSetValue, kLinearRamp, kSetTarget, kCancel, kConnect };

// A running target approach snaps to its target within this fraction of it.
constexpr double kTargetSnap = 1.5e-6;
constexpr double kTargetSnapZero = 1e-20;

}  // namespace

Param::Param(AudioContext& ctx, float defaultValue, float minValue, float maxValue, Rate rate) noexcept
    : ctx_(ctx),
      default_(defaultValue),
      min_(minValue),
      max_(maxValue),
      rate_(rate),
      current_(defaultValue),
      prevValue_(defaultValue),
      published_(defaultValue) {
    values_[0] = std::clamp(defaultValue, minValue, maxValue);
}

// ---- UI thread -------------------------------------------------------------

bool Param::post(int kind, float value, double time, double timeConstant) noexcept {
    return ctx_.post(command(&Param::aplicarComando, this, kind, time, value, timeConstant));
}

bool Param::setValueAtTime(float value, double time) noexcept {
    return post(kSetValue, value, time, 0);
}
bool Param::linearRampToValueAtTime(float value, double endTime) noexcept {
    return post(kLinearRamp, value, endTime, 0);
}
bool Param::setTargetAtTime(float target, double startTime, double timeConstant) noexcept {
    return post(kSetTarget, target, startTime, timeConstant);
}
bool Param::cancelScheduledValues(double cancelTime) noexcept {
    return post(kCancel, 0, cancelTime, 0);
}

bool Param::connect(const BlocoDeAudio* modulation) noexcept {
    return ctx_.post(command(&Param::aplicarComando, this, kConnect, 0, 0, 0, const_cast<BlocoDeAudio*>(modulation)));
}

void Param::aplicarComando(const Comando& c) noexcept {
    auto* p = static_cast<Param*>(c.target);
    switch (c.i) {
        case kSetValue:
            p->insert(EventType::SetValue, c.a, c.time, 0);
            break;
        case kLinearRamp:
            p->insert(EventType::LinearRamp, c.a, c.time, 0);
            break;
        case kSetTarget:
            p->insert(EventType::SetTarget, c.a, c.time, c.b);
            break;
        case kCancel:
            p->cancel(c.time);
            break;
        case kConnect:
            p->modulation_ = static_cast<const BlocoDeAudio*>(c.pointer);
            break;
        default:
            break;
    }
}

// ---- audio thread: the timeline ----------------------------------------------

void Param::setValueAtTimeNow(float value, double time) noexcept {
    insert(EventType::SetValue, value, time, 0);
}
void Param::linearRampToValueAtTimeNow(float value, double endTime) noexcept {
    insert(EventType::LinearRamp, value, endTime, 0);
}
void Param::setTargetAtTimeNow(float target, double startTime, double timeConstant) noexcept {
    insert(EventType::SetTarget, target, startTime, timeConstant);
}
void Param::cancelScheduledValuesNow(double cancelTime) noexcept {
    cancel(cancelTime);
}

void Param::removeAt(int index) noexcept {
    for (int k = index; k + 1 < count_; ++k)
        events_[k] = events_[k + 1];
    --count_;
}

void Param::consumeFront(double time, double value) noexcept {
    prevTime_ = time;
    prevValue_ = value;
    removeAt(0);
}

void Param::insert(EventType type, double value, double time, double timeConstant) noexcept {
    if (!std::isfinite(value) || std::isnan(time) || !(timeConstant >= 0)) return;
    const double now = ctx_.quantumTime();
    int pos = count_;
    while (pos > 0 && events_[pos - 1].time > time)
        --pos;
    if (pos > 0 && events_[pos - 1].type == type && events_[pos - 1].time == time) {
        // Same kind of event at the same time: the later call wins.
        events_[pos - 1].value = value;
        events_[pos - 1].timeConstant = timeConstant;
        return;
    }
    if (type == EventType::LinearRamp) {
        if (pos == 0) {
            prevTime_ = now;
            prevValue_ = current_;
        } else if (events_[pos - 1].type == EventType::SetTarget) {
            // A ramp replaces the target approach before it; a running one
            // hands over its current value.
            if (pos - 1 == 0 && events_[0].started) {
                prevTime_ = now;
                prevValue_ = current_;
            }
            removeAt(pos - 1);
            --pos;
        }
    }
    if (count_ == kCapacity) {
        ++dropped_;
        return;
    }
    for (int k = count_; k > pos; --k)
        events_[k] = events_[k - 1];
    events_[pos] = Event{type, ctx_.frameOf(time), time, value, timeConstant, false};
    ++count_;
}

void Param::cancel(double time) noexcept {
    if (count_ == 0) return;
    const bool frontRamp = events_[0].type == EventType::LinearRamp;
    int keep = count_;
    while (keep > 0 && events_[keep - 1].time >= time)
        --keep;
    if (keep == count_) return;
    if (keep == 0 && frontRamp) {
        // The ramp in progress stops where it is.
        prevTime_ = ctx_.quantumTime();
        prevValue_ = current_;
    }
    count_ = keep;
}

void Param::renderIntrinsic(float* out) noexcept {
    const double fs = ctx_.sampleRate();
    const std::int64_t n0 = ctx_.quantumFrame();
    auto hold = [&](int from, int to) {
        const float v = static_cast<float>(current_);
        for (int k = from; k < to; ++k)
            out[k] = v;
    };
    auto endBefore = [&](std::int64_t frame) {
        return static_cast<int>(std::clamp<std::int64_t>(frame - n0, 0, kQuantumFrames));
    };
    int i = 0;
    while (i < kQuantumFrames) {
        const std::int64_t n = n0 + i;
        if (count_ == 0) {
            hold(i, kQuantumFrames);
            break;
        }
        Event& e = events_[0];
        if (e.type == EventType::SetValue || e.type == EventType::LinearRamp) {
            if (e.frame <= n) {
                current_ = e.value;
                consumeFront(e.time, e.value);
                continue;
            }
            const int end = endBefore(e.frame);
            if (e.type == EventType::SetValue) {
                hold(i, end);
                i = end;
                continue;
            }
            const double t0 = prevTime_, v0 = prevValue_, t1 = e.time, v1 = e.value;
            const double span = t1 - t0;
            for (; i < end; ++i) {
                const double t = static_cast<double>(n0 + i) / fs;
                current_ = t <= t0 ? v0 : v0 + (v1 - v0) * (t - t0) / span;
                out[i] = static_cast<float>(current_);
            }
            continue;
        }
        // Target approach.
        if (e.frame > n) {
            const int end = endBefore(e.frame);
            hold(i, end);
            i = end;
            continue;
        }
        const std::int64_t next = count_ > 1 ? events_[1].frame : std::numeric_limits<std::int64_t>::max();
        if (next <= n) {
            consumeFront(static_cast<double>(n) / fs, current_);
            continue;
        }
        const double target = e.value;
        if (e.timeConstant <= 0) {
            current_ = target;
            consumeFront(e.time, target);
            continue;
        }
        const int end = endBefore(next);
        const double k = std::exp(-1.0 / (fs * e.timeConstant));
        const double snap = std::max(kTargetSnap * std::fabs(target), kTargetSnapZero);
        bool settled = false;
        for (; i < end; ++i) {
            if (!e.started) {
                e.started = true;
                double elapsed = static_cast<double>(n0 + i) / fs - e.time;
                // Scheduled in the past: start from the value now, never jump.
                if (elapsed > 1.0 / fs) elapsed = 0;
                current_ = target + (current_ - target) * std::exp(-elapsed / e.timeConstant);
            } else {
                current_ = target + (current_ - target) * k;
            }
            if (std::fabs(current_ - target) <= snap) {
                current_ = target;
                out[i] = static_cast<float>(current_);
                ++i;
                settled = true;
                break;
            }
            out[i] = static_cast<float>(current_);
        }
        if (settled) consumeFront(static_cast<double>(n0 + i) / fs, target);
    }
}

void Param::render() noexcept {
    const std::int64_t n0 = ctx_.quantumFrame();
    if (n0 == renderedFrame_) return;
    renderedFrame_ = n0;
    if (count_ == 0) {
        constant_ = true;
        filled_ = false;
        values_[0] = static_cast<float>(current_);
    } else {
        renderIntrinsic(values_);
        constant_ = rate_ == Rate::Control;
        filled_ = !constant_;
    }
    const BlocoDeAudio* mod = modulation_;
    if (mod && !mod->silent) {
        if (rate_ == Rate::Control) {
            const float m = mod->channels == 1 ? mod->data[0][0] : 0.5f * (mod->data[0][0] + mod->data[1][0]);
            values_[0] += m;
        } else {
            if (constant_) std::fill(values_ + 1, values_ + kQuantumFrames, values_[0]);
            if (mod->channels == 1) {
                for (int i = 0; i < kQuantumFrames; ++i)
                    values_[i] += mod->data[0][i];
            } else {
                for (int i = 0; i < kQuantumFrames; ++i)
                    values_[i] += 0.5f * (mod->data[0][i] + mod->data[1][i]);
            }
            constant_ = false;
            filled_ = true;
        }
    }
    if (constant_) {
        values_[0] = std::clamp(values_[0], min_, max_);
    } else {
        for (int i = 0; i < kQuantumFrames; ++i)
            values_[i] = std::clamp(values_[i], min_, max_);
    }
    published_.store(static_cast<float>(current_), std::memory_order_relaxed);
}

const float* Param::values() noexcept {
    if (!filled_) {
        std::fill(values_ + 1, values_ + kQuantumFrames, values_[0]);
        filled_ = true;
    }
    return values_;
}

}  // namespace zunda::engine
