/*
 * Runs handed-over work at once on the GUI thread or in a process without an application, and
 * otherwise queues it as an event for the application object's thread.
 */
#include "common/framework/gui_thread.h"

#include <QThread>

namespace tarnwick {

bool onGuiThread() {
    const QCoreApplication* application = QCoreApplication::instance();
    return application && QThread::currentThread() == application->thread();
}

bool withoutApplication() { return QCoreApplication::instance() == nullptr; }

void postToGuiThread(std::function<void()> function) {
    if (onGuiThread() || withoutApplication()) {
        function();
        return;
    }
    // The function is moved into the queued call, so the caller may return before it runs.
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(function), Qt::QueuedConnection);
}

}  // namespace tarnwick
