#include "app/QtDispatcher.h"

#include <QMetaObject>

namespace zunda::app {

void QtDispatcher::post(std::function<void()> job) {
    QMetaObject::invokeMethod(alvo_, std::move(job), Qt::QueuedConnection);
}

}  // namespace zunda::app
