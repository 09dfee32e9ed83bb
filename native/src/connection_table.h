#pragma once
// The library's 50 connection slots; a channel handle is a slot index.

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "db_connection.h"

namespace vumo {

constexpr int32_t kConnectionSlots = 50;

class ConnectionTable {
public:
    DbConnection* find(int32_t slot) const;                   // none for a bad or empty slot
    int32_t add(std::unique_ptr<DbConnection> connection);    // the slot, or -1 when all are taken
    std::unique_ptr<DbConnection> take(int32_t slot);         // empties the slot

    // The driver's message of the last OpenDatabase that failed.
    const std::string& lastOpenFailure() const { return lastOpenFailure_; }
    void setLastOpenFailure(std::string message) { lastOpenFailure_ = std::move(message); }

private:
    std::array<std::unique_ptr<DbConnection>, kConnectionSlots> slots_;
    std::string lastOpenFailure_;
};

ConnectionTable& connectionTable();

}  // namespace vumo
