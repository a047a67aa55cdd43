#include "platform/Clock.h"

#include <algorithm>
#include <limits>

namespace zunda::platform {

Clock::TimerId ManualClock::add(double ms, double interval, std::function<void()> job) {
    const TimerId id = ++lastId_;
    timers_[id] = Timer{now_ + std::max(0.0, ms), interval, std::move(job)};
    return id;
}

Clock::TimerId ManualClock::setTimeout(double ms, std::function<void()> job) {
    return add(ms, 0, std::move(job));
}

Clock::TimerId ManualClock::setInterval(double ms, std::function<void()> job) {
    // A zero interval would fire forever within one advance().
    return add(ms, std::max(ms, 1.0), std::move(job));
}

void ManualClock::cancel(TimerId id) {
    timers_.erase(id);
}

void ManualClock::advance(double ms) {
    const double end = now_ + ms;
    for (;;) {
        // Earliest due timer; ties go to the one made first.
        TimerId next = 0;
        double due = std::numeric_limits<double>::infinity();
        for (const auto& [id, t] : timers_) {
            if (t.due < due) {
                due = t.due;
                next = id;
            }
        }
        if (next == 0 || due > end) break;
        now_ = std::max(now_, due);
        auto it = timers_.find(next);
        std::function<void()> job = it->second.job;
        if (it->second.interval > 0) {
            it->second.due += it->second.interval;
        } else {
            timers_.erase(it);
        }
        job();
    }
    now_ = end;
}

}  // namespace zunda::platform
