#include "app/QtClock.h"

#include <QTimer>
#include <cmath>

namespace zunda::app {

QtClock::QtClock(QObject* dono) : dono_(dono) {
    desde_.start();
}

QtClock::~QtClock() {
    for (auto& [id, t] : timers_)
        delete t;
}

double QtClock::now() const {
    return static_cast<double>(desde_.nsecsElapsed()) / 1e6;
}

platform::Clock::TimerId QtClock::start(double ms, bool repetir, std::function<void()> job) {
    const TimerId id = ++ultimo_;
    auto* t = new QTimer(dono_);
    t->setTimerType(Qt::PreciseTimer);
    t->setSingleShot(!repetir);
    t->setInterval(static_cast<int>(std::lround(std::max(0.0, ms))));
    QObject::connect(t, &QTimer::timeout, dono_, [this, id, repetir, job = std::move(job)] {
        if (!repetir) cancel(id);  // before the job, which may start a new timer
        job();
    });
    timers_[id] = t;
    t->start();
    return id;
}

platform::Clock::TimerId QtClock::setTimeout(double ms, std::function<void()> job) {
    return start(ms, false, std::move(job));
}

platform::Clock::TimerId QtClock::setInterval(double ms, std::function<void()> job) {
    return start(std::max(ms, 1.0), true, std::move(job));
}

void QtClock::cancel(TimerId id) {
    auto it = timers_.find(id);
    if (it == timers_.end()) return;
    it->second->stop();
    it->second->deleteLater();
    timers_.erase(it);
}

}  // namespace zunda::app
