#pragma once
// The library's 50 connection slots; a channel handle is a slot index. The table is safe to use
// from several threads, and the work of an export on one connection holds that slot's lock,
// so that two threads never use one connection at the same time.

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "db_connection.h"

namespace vumo {

constexpr int32_t kConnectionSlots = 50;

class ConnectionTable {
public:
    DbConnection* find(int32_t slot) const;                 // none for a bad or empty slot
    int32_t add(std::unique_ptr<DbConnection> connection);  // the slot, or -1 when all are taken
    std::unique_ptr<DbConnection> take(int32_t slot);       // empties the slot, once no export works on it

    // The slot's work lock (not yet taken): an export holds it while it works on the slot's
    // connection. A bad slot gives an empty lock.
    std::unique_lock<std::recursive_mutex> workLock(int32_t slot);
    // The work locks of an export on several slots (a transfer's connections), taken in slot
    // order so that two such exports never wait for each other; a slot named twice is locked
    // once, a bad slot not at all.
    std::vector<std::unique_lock<std::recursive_mutex>> lockWork(std::vector<int32_t> slots);

    // The driver's message of the last OpenDatabase that failed.
    std::string lastOpenFailure() const;
    void setLastOpenFailure(std::string message);

private:
    mutable std::mutex mutex_;  // guards slots_ and lastOpenFailure_
    std::array<std::unique_ptr<DbConnection>, kConnectionSlots> slots_;
    std::array<std::recursive_mutex, kConnectionSlots> workLocks_;
    std::string lastOpenFailure_;
};

ConnectionTable& connectionTable();

}  // namespace vumo
