#include "ado/cancellation.h"

#include "ado/ado_error.h"
#include "ado/connection_errors.h"
#include "running_statement.h"

namespace ado {
namespace {

thread_local std::shared_ptr<Cancellation> installedCancellation;

[[noreturn]] void raiseCancelled() {
    raiseProviderError(error::adErrOperationCancelled, kConnectionSource,
                       standardDescription(error::adErrOperationCancelled));
}

}  // namespace

void Cancellation::cancel() {
    std::lock_guard lock(mutex_);
    requested_ = true;
    for (const auto& [statement, interrupt] : interrupts_) interrupt();
}

bool Cancellation::cancelRequested() const {
    std::lock_guard lock(mutex_);
    return requested_;
}

bool Cancellation::stoppedStatement() const {
    std::lock_guard lock(mutex_);
    return stopped_;
}

bool Cancellation::statementRunning() const {
    std::lock_guard lock(mutex_);
    return !interrupts_.empty();
}

CancellationScope::CancellationScope(std::shared_ptr<Cancellation> cancellation)
    : previous_(std::exchange(installedCancellation, std::move(cancellation))) {}

CancellationScope::~CancellationScope() { installedCancellation = std::move(previous_); }

bool cancellationRequested() { return installedCancellation && installedCancellation->cancelRequested(); }

std::shared_ptr<Cancellation> currentCancellation() { return installedCancellation; }

void raiseCancelledWork() {
    if (installedCancellation) {
        std::lock_guard lock(installedCancellation->mutex_);
        installedCancellation->stopped_ = true;
    }
    raiseCancelled();
}

RunningStatement::RunningStatement(Provider& provider) : cancellation_(installedCancellation) {
    if (!cancellation_) return;
    std::lock_guard lock(cancellation_->mutex_);
    if (cancellation_->requested_) {
        cancellation_->stopped_ = true;
        raiseCancelled();
    }
    cancellation_->interrupts_.emplace_back(this, [&provider] { provider.interrupt(); });
}

RunningStatement::~RunningStatement() {
    if (!cancellation_) return;
    std::lock_guard lock(cancellation_->mutex_);
    std::erase_if(cancellation_->interrupts_, [this](const auto& running) { return running.first == this; });
}

void RunningStatement::failed() {
    if (!cancellation_) return;
    {
        std::lock_guard lock(cancellation_->mutex_);
        if (!cancellation_->requested_) return;
        cancellation_->stopped_ = true;
    }
    raiseCancelled();
}

}  // namespace ado
