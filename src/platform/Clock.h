#pragma once
// Time and timers for the UI thread: the domain classes (sync watchdog, jog
// idle timers, blink clocks) take this interface so tests can move time by hand.
//
// Thread rules: UI thread only.

#include <cstdint>
#include <functional>
#include <map>

namespace zunda::platform {

class Clock {
public:
    using TimerId = std::uint64_t;
    virtual ~Clock() = default;
    // Monotonic milliseconds.
    virtual double now() const = 0;
    // Calls the job once after `ms`.
    virtual TimerId setTimeout(double ms, std::function<void()> job) = 0;
    // Calls the job every `ms` until cancelled.
    virtual TimerId setInterval(double ms, std::function<void()> job) = 0;
    // Cancelling an unknown or finished timer does nothing.
    virtual void cancel(TimerId id) = 0;
};

// A clock whose time moves only when the test says so; timers fire in time order.
class ManualClock final : public Clock {
public:
    explicit ManualClock(double startMs = 0) : now_(startMs) {}
    double now() const override { return now_; }
    TimerId setTimeout(double ms, std::function<void()> job) override;
    TimerId setInterval(double ms, std::function<void()> job) override;
    void cancel(TimerId id) override;

    // Moves time forward by `ms`, firing each due timer at its own due time.
    void advance(double ms);
    int pendingTimers() const { return static_cast<int>(timers_.size()); }

private:
    struct Timer {
        double due;
        double interval;  // 0 for one-shot
        std::function<void()> job;
    };
    TimerId add(double ms, double interval, std::function<void()> job);
    double now_;
    TimerId lastId_ = 0;
    std::map<TimerId, Timer> timers_;
};

}  // namespace zunda::platform
