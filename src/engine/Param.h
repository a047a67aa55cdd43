#pragma once
// An automatable parameter with the automation semantics of the graph it
// models: setValueAtTime, linearRampToValueAtTime, setTargetAtTime and
// cancelScheduledValues on the audio clock, evaluated per sample ("a-rate") or
// once per quantum ("k-rate"), plus audio-rate modulation: blocks connected to
// the parameter are added to its automation value, and the sum is clamped to
// the parameter's range.
//
// Where the original model is unclear or harsh this one keeps the sound smooth:
// - an event scheduled in the past takes effect at the next quantum; a
//   setTargetAtTime from the past starts from the value at that moment;
// - a linear ramp starts at the previous event's time and value; with no
//   previous event, or after a running setTargetAtTime, from the current time
//   and value;
// - cancelScheduledValues that removes a ramp in progress holds the current
//   value instead of jumping back to where the ramp began;
// - a setTargetAtTime snaps to its target once within a millionth of it, so a
//   settled parameter costs nothing.
//
// The audio side keeps its events in fixed storage; nothing allocates there.
//
// Thread rules: the scheduling calls, connect() and value() from the UI thread
// (the producer of the context's queue); the *Now calls, render() and the value
// readers from the audio thread only.

#include <atomic>
#include <cfloat>
#include <cstdint>

#include "engine/AudioContext.h"
#include "engine/BlocoDeAudio.h"

namespace zunda::engine {

class Param {
public:
    enum class Rate { Audio, Control };
    enum class EventType : std::uint8_t { SetValue, LinearRamp, SetTarget };

    Param(AudioContext& ctx, float defaultValue, float minValue = -FLT_MAX, float maxValue = FLT_MAX,
          Rate rate = Rate::Audio) noexcept;
    Param(const Param&) = delete;
    Param& operator=(const Param&) = delete;

    // UI thread. Times are seconds on the context's clock. False when the
    // context's queue is full (the change is then lost).
    bool setValueAtTime(float value, double time) noexcept;
    bool linearRampToValueAtTime(float value, double endTime) noexcept;
    bool setTargetAtTime(float target, double startTime, double timeConstant) noexcept;
    bool cancelScheduledValues(double cancelTime) noexcept;
    // The value from now on (setValueAtTime at the current time).
    bool setValue(float value) noexcept { return setValueAtTime(value, ctx_.currentTime()); }
    // Adds a block to the parameter's value each quantum (nullptr: none). The
    // block's owner renders it before the parameter's unit; a stereo block
    // counts as its mono mix.
    bool connect(const BlocoDeAudio* modulation) noexcept;

    // Any thread: the automation value at the end of the last rendered quantum.
    float value() const noexcept { return published_.load(std::memory_order_relaxed); }
    float defaultValue() const noexcept { return default_; }
    float minValue() const noexcept { return min_; }
    float maxValue() const noexcept { return max_; }
    AudioContext& context() const noexcept { return ctx_; }

    // Audio thread: the same scheduling, applied at once (for automation that
    // an effect drives from the audio thread itself).
    void setValueAtTimeNow(float value, double time) noexcept;
    void linearRampToValueAtTimeNow(float value, double endTime) noexcept;
    void setTargetAtTimeNow(float target, double startTime, double timeConstant) noexcept;
    void cancelScheduledValuesNow(double cancelTime) noexcept;
    void connectNow(const BlocoDeAudio* modulation) noexcept { modulation_ = modulation; }

    // Audio thread: computes this quantum's values (once per quantum; later
    // calls in the same quantum do nothing). A k-rate parameter holds its
    // first value for the whole quantum.
    void render() noexcept;
    // After render(): whether all 128 values are equal, and that value.
    bool isConstant() const noexcept { return constant_; }
    float constantValue() const noexcept { return values_[0]; }
    // After render(): the 128 values.
    const float* values() noexcept;
    float operator[](int i) const noexcept { return constant_ ? values_[0] : values_[i]; }
    // Audio thread: whether automation events are pending or running.
    bool hasEvents() const noexcept { return count_ > 0; }

private:
    struct Event {
        EventType type;
        std::int64_t frame;  // first frame at or after `time`
        double time;
        double value;
        double timeConstant;
        bool started;
    };
    static constexpr int kCapacity = 32;

    static void aplicarComando(const Comando& c) noexcept;
    bool post(int kind, float value, double time, double timeConstant) noexcept;
    void insert(EventType type, double value, double time, double timeConstant) noexcept;
    void cancel(double time) noexcept;
    void removeAt(int index) noexcept;
    void consumeFront(double time, double value) noexcept;
    void renderIntrinsic(float* out) noexcept;

    AudioContext& ctx_;
    const float default_, min_, max_;
    const Rate rate_;

    // Audio thread state.
    Event events_[kCapacity];
    int count_ = 0;
    double current_;       // intrinsic value at the last frame computed
    double prevTime_ = 0;  // start of a linear ramp at the front: time and value
    double prevValue_;
    const BlocoDeAudio* modulation_ = nullptr;
    std::int64_t renderedFrame_ = -1;
    bool constant_ = true;
    bool filled_ = true;
    alignas(32) float values_[kQuantumFrames];
    std::atomic<float> published_;
    std::uint32_t dropped_ = 0;  // events that found the storage full
};

}  // namespace zunda::engine
