#include "common/framework/engine_call.h"

#include "common/framework/engine_progress.h"
#include "common/framework/shared_procedures.h"

#include "ado/ado_error.h"
#include "ado/cancellation.h"
#include "ado/lock_wait.h"
#include "automation/engine_error.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>

namespace tarnwick {
namespace {

constexpr std::int16_t kEngineBusy = 2;
// Cancel is repeated this often until the call ends, so that it also reaches a statement that
// was about to start when the user pressed Cancel.
constexpr std::chrono::milliseconds kCancelRepeat{100};
// How often the progress window looks whether the call waits for a file another program holds.
constexpr std::chrono::milliseconds kLockWaitLook{100};

}  // namespace

struct EngineCall::Call {
    std::shared_ptr<ado::Cancellation> cancellation = std::make_shared<ado::Cancellation>();
    std::shared_ptr<ado::LockWait> lockWait = std::make_shared<ado::LockWait>();
    std::exception_ptr failure;  // set on the engine thread before finish() is queued
    // GUI thread only:
    bool done = false;
    QEventLoop* loop = nullptr;
    EngineProgress* progress = nullptr;

    void finish() {
        done = true;
        if (progress) progress->accept();
        if (loop) loop->quit();
    }
};

EngineCall::EngineCall() = default;

EngineCall::~EngineCall() {
    if (!thread_) return;
    thread_->quit();
    thread_->wait();
}

bool EngineCall::onEngineThread() const { return thread_ && QThread::currentThread() == thread_.get(); }

void EngineCall::startThread() {
    if (thread_) return;
    thread_ = std::make_unique<QThread>();
    thread_->setObjectName(QStringLiteral("EngineThread"));
    worker_ = std::make_unique<QObject>();
    worker_->moveToThread(thread_.get());
    thread_->start();
}

void EngineCall::cancel() {
    if (!current_) return;
    current_->cancellation->cancel();
    if (cancelAgain_) cancelAgain_->start();
}

void EngineCall::runJob(QWidget* owner, const QString& operation, const std::function<void()>& job,
                        ProgressDisplay display) {
    if (onEngineThread()) {
        job();
        return;
    }
    if (running_) RaiseProgramError(kEngineBusy, "Another engine operation is running; this one was not started.");
    startThread();
    auto call = std::make_shared<Call>();
    running_ = true;
    // Cancel is repeated until the call ends (a timer of the GUI thread, as the call may end on
    // the engine thread)
    QTimer cancelAgain;
    cancelAgain.setInterval(kCancelRepeat);
    QObject::connect(&cancelAgain, &QTimer::timeout, [cancellation = call->cancellation] { cancellation->cancel(); });
    current_ = call.get();
    cancelAgain_ = &cancelAgain;
    struct Running {
        EngineCall& calls;
        ~Running() {
            calls.running_ = false;
            calls.current_ = nullptr;
            calls.cancelAgain_ = nullptr;
        }
    } running{*this};
    QMetaObject::invokeMethod(
        worker_.get(),
        [call, &job] {
            {
                ado::CancellationScope scope(call->cancellation);
                ado::LockWaitScope waits(call->lockWait);
                try {
                    job();
                } catch (...) {  // any failure is kept, to be raised again where it is awaited
                    call->failure = std::current_exception();
                }
            }
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [call] { call->finish(); }, Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
    if (display == ProgressDisplay::Owner)
        waitShownByOwner(*call);
    else
        waitFor(*call, owner, operation);
    if (call->cancellation->stoppedStatement()) RaiseCancellation();
    if (call->failure) std::rethrow_exception(call->failure);
}

void EngineCall::waitFor(Call& call, QWidget* owner, const QString& operation) {
    {
        QEventLoop loop;
        QTimer delay;
        delay.setSingleShot(true);
        delay.setTimerType(Qt::PreciseTimer);  // a coarse timer may fire 5% early
        QObject::connect(&delay, &QTimer::timeout, &loop, &QEventLoop::quit);
        delay.start(progressDelay_);
        call.loop = &loop;
        loop.exec(QEventLoop::ExcludeUserInputEvents);
        call.loop = nullptr;
    }
    if (call.done) return;

    EngineProgress progress(owner ? owner : QApplication::activeWindow(), operation, [this] { cancel(); });
    QTimer lockWaitLook;
    lockWaitLook.setInterval(kLockWaitLook);
    QObject::connect(&lockWaitLook, &QTimer::timeout, &progress,
                     [&progress, &call] { progress.showWaitedFile(call.lockWait->waitedFile()); });
    lockWaitLook.start();
    call.progress = &progress;
    progress.exec();
    call.progress = nullptr;
}

void EngineCall::waitShownByOwner(Call& call) {
    if (call.done) return;
    QEventLoop loop;
    call.loop = &loop;
    loop.exec();
    call.loop = nullptr;
}

}  // namespace tarnwick
