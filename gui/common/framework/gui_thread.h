#pragma once
// Work handed to the GUI thread from the engine thread: widgets are touched there only. A
// caller off the GUI thread waits for the work while the GUI thread handles events, which it
// does while it waits for an engine call (EngineCall). A process without an application (a
// windowless tool, a test of the windowless parts) has no GUI thread: the work runs where it is
// handed over.

#include <QCoreApplication>
#include <QMetaObject>

#include <exception>
#include <functional>
#include <optional>
#include <type_traits>

namespace tarnwick {

bool onGuiThread();
// True while the process has no application, so no GUI thread to hand work to.
bool withoutApplication();

// Runs the function on the GUI thread and returns its result; its exception reaches the caller.
template <typename Function>
auto runOnGuiThread(Function&& function) -> std::invoke_result_t<Function&> {
    using Result = std::invoke_result_t<Function&>;
    if (onGuiThread() || withoutApplication()) return function();
    std::exception_ptr failure;
    if constexpr (std::is_void_v<Result>) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [&] {
                try {
                    function();
                } catch (...) {
                    // whatever the function raised is kept and raised again on the waiting thread
                    failure = std::current_exception();
                }
            },
            Qt::BlockingQueuedConnection);
        if (failure) std::rethrow_exception(failure);
    } else {
        std::optional<Result> result;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [&] {
                try {
                    result.emplace(function());
                } catch (...) {
                    // whatever the function raised is kept and raised again on the waiting thread
                    failure = std::current_exception();
                }
            },
            Qt::BlockingQueuedConnection);
        if (failure) std::rethrow_exception(failure);
        return std::move(*result);
    }
}

// Queues the function to the GUI thread without waiting (called on the GUI thread, it runs at
// once). Functions queued by one thread run in the order they were queued.
void postToGuiThread(std::function<void()> function);

}  // namespace tarnwick
