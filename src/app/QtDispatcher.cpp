#include "app/QtDispatcher.h"

#include <QMetaObject>

#include "platform/Threads.h"

namespace zunda::app {

void QtDispatcher::post(std::function<void()> job) {
    // Posted jobs touch UI-thread objects: `alvo_` must live there.
    QMetaObject::invokeMethod(
        alvo_,
        [job = std::move(job)] {
            platform::exigirThreadDaUi();
            job();
        },
        Qt::QueuedConnection);
}

}  // namespace zunda::app
