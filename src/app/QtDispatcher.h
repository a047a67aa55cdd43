#pragma once
// Posts jobs to the Qt main thread's event loop.

#include <QObject>

#include "platform/Dispatcher.h"

namespace zunda::app {

class QtDispatcher final : public platform::Dispatcher {
public:
    // `alvo` lives on the UI thread; jobs run in its thread's event loop, in order.
    explicit QtDispatcher(QObject* alvo) : alvo_(alvo) {}
    void post(std::function<void()> job) override;  // any thread

private:
    QObject* alvo_;
};

}  // namespace zunda::app
