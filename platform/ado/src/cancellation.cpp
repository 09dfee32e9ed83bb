#include "ado/cancellation.h"

#include "ado/ado_error.h"
#include "ado/connection_errors.h"
#include "running_statement.h"

#include <algorithm>
#include <functional>
#include <vector>

namespace ado {
namespace {

thread_local CancellationScope* installedScope = nullptr;

[[noreturn]] void raiseCancelled() {
    raiseProviderError(error::adErrOperationCancelled, kConnectionSource,
                       standardDescription(error::adErrOperationCancelled));
}

}  // namespace

void Cancellation::cancel() {
    // Set before any thread's statements are visited: a statement registered after the visit
    // of its thread sees it there and is refused.
    requested_ = true;
    // What a provider leaves to be sent on a connection of its own waits for the server to
    // answer: sent once the locks are let go, so that no thread registering a statement, nor
    // a caller asking whether one runs, waits on it.
    std::vector<std::function<void()>> sends;
    {
        std::lock_guard lock(mutex_);
        for (ThreadStatements* thread : threads_) {
            std::lock_guard threadLock(thread->mutex);
            for (Provider* provider : thread->running) {
                if (std::function<void()> send = provider->interrupt()) sends.push_back(std::move(send));
            }
        }
    }
    for (const std::function<void()>& send : sends) send();
}

bool Cancellation::statementRunning() const {
    std::lock_guard lock(mutex_);
    return std::any_of(threads_.begin(), threads_.end(), [](ThreadStatements* thread) {
        std::lock_guard threadLock(thread->mutex);
        return !thread->running.empty();
    });
}

CancellationScope::CancellationScope(std::shared_ptr<Cancellation> cancellation)
    : cancellation_(std::move(cancellation)), previous_(std::exchange(installedScope, this)) {
    if (!cancellation_) return;
    statements_ = std::make_unique<Cancellation::ThreadStatements>(*cancellation_);
    std::lock_guard lock(cancellation_->mutex_);
    cancellation_->threads_.push_back(statements_.get());
}

CancellationScope::~CancellationScope() {
    installedScope = previous_;
    if (!cancellation_) return;
    std::lock_guard lock(cancellation_->mutex_);
    std::erase(cancellation_->threads_, statements_.get());
}

bool cancellationRequested() {
    return installedScope && installedScope->cancellation_ && installedScope->cancellation_->cancelRequested();
}

std::shared_ptr<Cancellation> currentCancellation() { return installedScope ? installedScope->cancellation_ : nullptr; }

void raiseCancelledWork() {
    if (installedScope && installedScope->cancellation_) installedScope->cancellation_->stopped_ = true;
    raiseCancelled();
}

RunningStatement::RunningStatement(Provider& provider)
    : provider_(provider), statements_(installedScope ? installedScope->statements_.get() : nullptr) {
    if (!statements_) return;
    std::lock_guard lock(statements_->mutex);
    if (statements_->cancellation.requested_) {
        statements_->cancellation.stopped_ = true;
        raiseCancelled();
    }
    statements_->running.push_back(&provider_);
}

RunningStatement::~RunningStatement() {
    if (!statements_) return;
    std::lock_guard lock(statements_->mutex);
    auto& running = statements_->running;
    running.erase(std::find(running.rbegin(), running.rend(), &provider_).base() - 1);
}

void RunningStatement::failed() {
    if (!statements_) return;
    {
        // cancel() interrupts under this lock, after its request: a failure it caused is seen
        // with the request
        std::lock_guard lock(statements_->mutex);
        if (!statements_->cancellation.requested_) return;
    }
    statements_->cancellation.stopped_ = true;
    raiseCancelled();
}

}  // namespace ado
