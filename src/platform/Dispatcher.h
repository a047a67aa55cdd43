#pragma once
// Posting work to the UI thread. Workers (analysis, drive writing, MIDI input,
// HTTP) never touch domain objects themselves: they post a job here.

#include <deque>
#include <functional>
#include <mutex>

namespace zunda::platform {

class Dispatcher {
public:
    virtual ~Dispatcher() = default;
    // Any thread. The job runs later on the UI thread, jobs in posting order.
    virtual void post(std::function<void()> job) = 0;
};

// For tests and the command-line tool: jobs wait until the owner runs them.
class ManualDispatcher final : public Dispatcher {
public:
    void post(std::function<void()> job) override;
    // Owner's thread. Runs every job posted so far (and those they post); returns how many ran.
    int runPending();
    bool hasPending() const;

private:
    mutable std::mutex mutex_;
    std::deque<std::function<void()>> jobs_;
};

}  // namespace zunda::platform
