#pragma once
// The clock interface on Qt timers and a monotonic elapsed timer.
// Thread rules: UI thread only.

#include <QElapsedTimer>
#include <QObject>
#include <map>

#include "platform/Clock.h"

class QTimer;

namespace zunda::app {

class QtClock final : public platform::Clock {
public:
    explicit QtClock(QObject* dono);
    ~QtClock() override;
    double now() const override;
    TimerId setTimeout(double ms, std::function<void()> job) override;
    TimerId setInterval(double ms, std::function<void()> job) override;
    void cancel(TimerId id) override;

private:
    TimerId start(double ms, bool repetir, std::function<void()> job);
    QObject* dono_;
    QElapsedTimer desde_;
    TimerId ultimo_ = 0;
    std::map<TimerId, QTimer*> timers_;
};

}  // namespace zunda::app
