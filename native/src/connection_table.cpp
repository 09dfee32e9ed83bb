#include "connection_table.h"

#include <algorithm>

namespace vumo {

DbConnection* ConnectionTable::find(int32_t slot) const {
    if (slot < 0 || slot >= kConnectionSlots) return nullptr;
    return slots_[static_cast<size_t>(slot)].get();
}

int32_t ConnectionTable::add(std::unique_ptr<DbConnection> connection) {
    auto free = std::find(slots_.begin(), slots_.end(), nullptr);
    if (free == slots_.end()) return -1;
    *free = std::move(connection);
    return static_cast<int32_t>(free - slots_.begin());
}

std::unique_ptr<DbConnection> ConnectionTable::take(int32_t slot) {
    if (find(slot) == nullptr) return nullptr;
    return std::move(slots_[static_cast<size_t>(slot)]);
}

ConnectionTable& connectionTable() {
    static ConnectionTable table;
    return table;
}

}  // namespace vumo
