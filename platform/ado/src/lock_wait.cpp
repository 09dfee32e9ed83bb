/*
 * Publishes the file a thread waits for: a FileWait writes the name into the LockWait of its
 * thread's innermost scope, under the mutex that readers take, and clears it when destroyed.
 */
#include "ado/lock_wait.h"

#include <utility>

namespace ado {
namespace {

thread_local LockWaitScope* installedScope = nullptr;

}  // namespace

std::string LockWait::waitedFile() const {
    std::lock_guard lock(mutex_);
    return file_;
}

// Scopes nest, so they must end in reverse order on the thread that made them.
LockWaitScope::LockWaitScope(std::shared_ptr<LockWait> wait)
    : wait_(std::move(wait)), previous_(std::exchange(installedScope, this)) {}

LockWaitScope::~LockWaitScope() { installedScope = previous_; }

FileWait::FileWait(std::string_view file) : wait_(installedScope ? installedScope->wait_ : nullptr) {
    if (!wait_) return;
    std::lock_guard lock(wait_->mutex_);
    wait_->file_ = file;
}

FileWait::~FileWait() {
    if (!wait_) return;
    std::lock_guard lock(wait_->mutex_);
    wait_->file_.clear();
}

}  // namespace ado
