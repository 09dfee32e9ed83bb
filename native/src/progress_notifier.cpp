/*
 * Thins out the progress of a transfer before passing it to the registered callbacks, and asks the
 * caller whether to stop. TransferProgress forwards to one notifier shared by the whole process;
 * start must come before advance, because it sets the step and threshold that advance is measured
 * against.
 */
#include "progress_notifier.h"

#include <algorithm>
#include <atomic>

#include "db_connection.h"
#include "vumo_error.h"

namespace vumo {
namespace {

std::atomic<VumoCancelCheck> cancelCheck{nullptr};

}  // namespace

ProgressNotifier& progressNotifier() {
    static ProgressNotifier notifier;
    return notifier;
}

bool ProgressNotifier::advise(VumoProgressCallback callback) {
    if (callbacks_.size() >= kMaxProgressCallbacks) return false;
    callbacks_.push_back(callback);
    return true;
}

void ProgressNotifier::unadvise(VumoProgressCallback callback) { std::erase(callbacks_, callback); }

void ProgressNotifier::notify(int32_t count, int32_t phase) {
    // A callback may unadvise itself: the calls go to the list as it was.
    const std::vector<VumoProgressCallback> callbacks = callbacks_;
    auto callAll = [&] {
        for (VumoProgressCallback callback : callbacks) {
            if (callback) callback(count, phase);
        }
    };
    switch (phase) {
    case 1:
        // A total of 1000 gives a step of 50; totals below 40 give 1, so the step is never zero.
        step_ = std::max(count / 20, 1);
        nextThreshold_ = step_;
        callAll();
        break;
    case 2:
        if (count < nextThreshold_) return;
        callAll();
        // Counted from the reported value, not from the old threshold: with a step of 50, a report
        // at 70 puts the next one at 120.
        nextThreshold_ = count + step_;
        break;
    case 3: callAll(); break;
    default: break;
    }
}

void TransferProgress::start() const {
    if (total_ > 0) progressNotifier().notify(total_, 1);
}

void TransferProgress::advance(int32_t done) const {
    if (total_ > 0) progressNotifier().notify(done, 2);
}

void TransferProgress::finish() const {
    if (total_ > 0) progressNotifier().notify(total_, 3);
}

void setCancelCheck(VumoCancelCheck check) { cancelCheck.store(check); }

bool isCancelAsked() {
    // Loaded once, so that the null test and the call see the same pointer even if another thread
    // changes it in between.
    const VumoCancelCheck check = cancelCheck.load();
    return check != nullptr && check() != 0;
}

void raiseCancelled(DbConnection& destination) {
    // The text has to be set first, as raiseError does not return.
    destination.setErrorText("Transfer cancelled.");
    raiseError(ErrorCode::SqlError);
}

void stopWhenCancelled(DbConnection& destination) {
    if (isCancelAsked()) raiseCancelled(destination);
}

}  // namespace vumo
