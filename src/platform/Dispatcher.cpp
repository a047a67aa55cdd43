#include "platform/Dispatcher.h"

#include "platform/Threads.h"

namespace zunda::platform {

void ManualDispatcher::post(std::function<void()> job) {
    std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(job));
}

int ManualDispatcher::runPending() {
    exigirThreadDaUi();  // posted jobs touch UI-thread objects
    int ran = 0;
    for (;;) {
        std::function<void()> job;
        {
            std::lock_guard lock(mutex_);
            if (jobs_.empty()) return ran;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        job();
        ++ran;
    }
}

bool ManualDispatcher::hasPending() const {
    std::lock_guard lock(mutex_);
    return !jobs_.empty();
}

}  // namespace zunda::platform
