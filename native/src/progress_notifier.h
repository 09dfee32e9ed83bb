#pragma once
// What a running transfer tells its caller and asks it: the registered progress callbacks and
// the notifier the transfers call (phase 1 at the start with the total, phase 2 whenever the
// count has grown by a twentieth of the total since the last report, phase 3 at the end with
// the total), and the caller's stop check.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "vumo/vumo.h"

namespace vumo {

class DbConnection;

constexpr size_t kMaxProgressCallbacks = 20;

class ProgressNotifier {
public:
    // False when the list is full (it stays as it was).
    bool advise(VumoProgressCallback callback);
    // Removes every entry of the callback.
    void unadvise(VumoProgressCallback callback);

    void notify(int32_t count, int32_t phase);

private:
    std::vector<VumoProgressCallback> callbacks_;
    int32_t step_ = 0;
    int32_t nextThreshold_ = 0;
};

ProgressNotifier& progressNotifier();

// The progress of one transfer, reported only when it has a total.
class TransferProgress {
public:
    explicit TransferProgress(int32_t total) : total_(total) {}
    void start() const;
    void advance(int32_t done) const;
    void finish() const;

private:
    int32_t total_;  // 0: no progress is reported
};

// The caller's stop check (none by default); any thread may change it.
void setCancelCheck(VumoCancelCheck check);

// Raises -5 with "Transfer cancelled." as the destination's text when the caller's stop check
// asks to stop. Called between row sets and rows, where everything counted so far is either
// committed by the transfer's own transactions or in the caller's.
void stopWhenCancelled(DbConnection& destination);
// The caller's stop check asks to stop.
bool isCancelAsked();
// Raises -5 with "Transfer cancelled." as the destination's text.
[[noreturn]] void raiseCancelled(DbConnection& destination);

}  // namespace vumo
