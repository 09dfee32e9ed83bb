#pragma once
// Interrupting the statements that another thread runs. A thread that runs statements on a
// caller's behalf installs a Cancellation for them (CancellationScope); any thread may then
// cancel it. The statement running at that moment is interrupted through its provider
// (SQLCancel on its ODBC statement, sqlite3_interrupt on its SQLite connection) and ends with
// the error adErrOperationCancelled; every later statement of that thread is refused with the
// same error until the scope ends. A statement that completes before the interruption reaches
// it keeps its real outcome.

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace ado {

class RunningStatement;

// Ends work of this thread that stopped on its own when it saw cancellationRequested() (work
// that runs no statement of this library, such as a transfer inside the native library): the
// installed cancellation counts as having stopped it, and adErrOperationCancelled is raised.
[[noreturn]] void raiseCancelledWork();

class Cancellation {
public:
    // Any thread, any number of times: each call interrupts the statement running now, so a
    // caller that repeats it also reaches a statement that had not quite started.
    void cancel();
    bool cancelRequested() const { return requested_.load(); }
    // True once a statement ended or was refused because of cancel().
    bool stoppedStatement() const { return stopped_.load(); }
    // True while a statement runs under this cancellation.
    bool statementRunning() const;

private:
    // What one thread runs under this cancellation now (one a scope; the threads that do part
    // of a thread's work, a read ahead, have their own). Each thread registers its statements
    // in its own, so threads that start a statement for every row they fetch do not queue on
    // one lock; cancel() visits them all.
    struct ThreadStatements;

    friend class CancellationScope;
    friend class RunningStatement;
    friend void raiseCancelledWork();

    std::atomic<bool> requested_ = false;
    std::atomic<bool> stopped_ = false;
    mutable std::mutex mutex_;  // guards threads_
    std::vector<ThreadStatements*> threads_;
};

// Installs the cancellation for the statements that this thread runs while the scope lives.
// Scopes nest on their thread: the innermost one holds.
class CancellationScope {
public:
    explicit CancellationScope(std::shared_ptr<Cancellation> cancellation);
    ~CancellationScope();
    CancellationScope(const CancellationScope&) = delete;
    CancellationScope& operator=(const CancellationScope&) = delete;

private:
    friend class RunningStatement;
    friend std::shared_ptr<Cancellation> currentCancellation();
    friend bool cancellationRequested();
    friend void raiseCancelledWork();

    std::shared_ptr<Cancellation> cancellation_;
    std::unique_ptr<Cancellation::ThreadStatements> statements_;  // none without a cancellation
    CancellationScope* previous_;
};

// True when the cancellation installed for this thread was asked for: work made of several
// statements stops there rather than have every later statement refused.
bool cancellationRequested();

// The cancellation installed for this thread, none when there is none: a thread that does part
// of this thread's work installs it too.
std::shared_ptr<Cancellation> currentCancellation();

}  // namespace ado
