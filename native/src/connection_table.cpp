/*
 * Keeps the open connections in a fixed array, where the index of an entry is the handle that
 * callers hold. One mutex covers the array and the failure text for the length of a single access,
 * while each slot has a recursive lock of its own for longer work. Where both are needed, the
 * slot's lock is taken first.
 */
#include "connection_table.h"

#include <algorithm>

namespace vumo {

namespace {

bool isSlot(int32_t slot) { return slot >= 0 && slot < kConnectionSlots; }

}  // namespace

// The pointer is only borrowed: mutex_ is released on return, so it is the slot's work lock that
// keeps take from removing the connection during use.
DbConnection* ConnectionTable::find(int32_t slot) const {
    if (!isSlot(slot)) return nullptr;
    const std::lock_guard lock(mutex_);
    return slots_[static_cast<size_t>(slot)].get();
}

int32_t ConnectionTable::add(std::unique_ptr<DbConnection> connection) {
    const std::lock_guard lock(mutex_);
    auto free = std::find(slots_.begin(), slots_.end(), nullptr);
    // The connection stays in the parameter here and is destroyed with it.
    if (free == slots_.end()) return -1;
    *free = std::move(connection);
    return static_cast<int32_t>(free - slots_.begin());
}

std::unique_ptr<DbConnection> ConnectionTable::take(int32_t slot) {
    if (!isSlot(slot)) return nullptr;
    // Waiting happens before mutex_ is taken, so a long export on this slot does not block lookups
    // of the others.
    const std::lock_guard work(workLocks_[static_cast<size_t>(slot)]);
    const std::lock_guard lock(mutex_);
    return std::move(slots_[static_cast<size_t>(slot)]);
}

std::unique_lock<std::recursive_mutex> ConnectionTable::workLock(int32_t slot) {
    if (!isSlot(slot)) return {};
    return std::unique_lock(workLocks_[static_cast<size_t>(slot)], std::defer_lock);
}

std::vector<std::unique_lock<std::recursive_mutex>> ConnectionTable::lockWork(std::vector<int32_t> slots) {
    // Equal slots must lie side by side for unique: {7, 2, 7} sorts to {2, 7, 7} and leaves {2,
    // 7}.
    std::sort(slots.begin(), slots.end());
    slots.erase(std::unique(slots.begin(), slots.end()), slots.end());
    std::vector<std::unique_lock<std::recursive_mutex>> locks;
    for (const int32_t slot : slots) {
        if (isSlot(slot)) locks.emplace_back(workLocks_[static_cast<size_t>(slot)]);
    }
    return locks;
}

std::string ConnectionTable::lastOpenFailure() const {
    const std::lock_guard lock(mutex_);
    return lastOpenFailure_;
}

void ConnectionTable::setLastOpenFailure(std::string message) {
    const std::lock_guard lock(mutex_);
    lastOpenFailure_ = std::move(message);
}

ConnectionTable& connectionTable() {
    static ConnectionTable table;
    return table;
}

}  // namespace vumo
