#pragma once
// Engine calls of the windows, run one at a time on the program's one engine thread. The GUI
// thread waits for the call: at first without handling user input, and once the call has run
// for the progress delay (about 400 ms) with a modal EngineProgress whose Cancel interrupts the
// running statement (a transfer of the native library stops before its next row set). Windows keep painting and timers
// keep ticking meanwhile (a timer that starts engine work skips its tick while isRunning()). Message boxes that the
// engine shows from its thread appear on the GUI thread (QtUserInterface).
//
// A call ends with the work's own outcome, with two exceptions: when Cancel stopped a statement
// it raises "The operation was cancelled." (ADO's adErrOperationCancelled, source "ZELK")
// whatever the work made of the interruption, and an engine call started on the GUI thread
// while another one runs raises the program's error 2. Work that cannot be interrupted ends
// with its real outcome.
//
// The work must not touch widgets: it runs on the engine thread.

#include "common/framework/engine_runner.h"

#include <QString>
#include <QThread>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

class QTimer;
class QWidget;

namespace tarnwick {

class EngineCall {
public:
    EngineCall();
    ~EngineCall();
    EngineCall(const EngineCall&) = delete;
    EngineCall& operator=(const EngineCall&) = delete;

    void setProgressDelay(std::chrono::milliseconds delay) { progressDelay_ = delay; }

    // Runs the work on the engine thread (at once, when called there) and returns its result;
    // its error reaches the caller. owner: the window that the progress window belongs to;
    // operation: what the progress window says. Shown by the owner, the call lets user input
    // through to the windows meanwhile: the owner keeps its controls to its Cancel.
    template <typename Work>
    auto run(QWidget* owner, const QString& operation, Work&& work, ProgressDisplay display = ProgressDisplay::Window)
        -> std::invoke_result_t<Work&> {
        using Result = std::invoke_result_t<Work&>;
        if constexpr (std::is_void_v<Result>) {
            runJob(
                owner, operation, [&] { work(); }, display);
        } else {
            std::optional<Result> result;
            runJob(
                owner, operation, [&] { result.emplace(work()); }, display);
            return std::move(*result);
        }
    }

    // The owner's Cancel of the running call (ProgressDisplay::Owner): asks it to stop, as the
    // progress window's Cancel does; nothing when no call runs.
    void cancel();

    bool isRunning() const { return running_; }
    bool onEngineThread() const;

private:
    struct Call;

    void runJob(QWidget* owner, const QString& operation, const std::function<void()>& job, ProgressDisplay display);
    void startThread();
    void waitFor(Call& call, QWidget* owner, const QString& operation);
    void waitShownByOwner(Call& call);

    std::chrono::milliseconds progressDelay_{400};
    std::unique_ptr<QThread> thread_;
    std::unique_ptr<QObject> worker_;  // lives on the engine thread; calls are queued to it
    bool running_ = false;
    Call* current_ = nullptr;        // the running call, on the GUI thread
    QTimer* cancelAgain_ = nullptr;  // its Cancel repeated
};

}  // namespace tarnwick
