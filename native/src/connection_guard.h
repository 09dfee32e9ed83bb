#pragma once
// The frame of exports that work on one connection: a bad channel handle gives -1 before any
// work; the work then runs inside the export guard.

#include <cstdint>

#include "connection_table.h"
#include "export_guard.h"

namespace vumo {

template <typename Work>
int32_t guardConnectionExport(int32_t conn, Work&& work) noexcept {
    auto lock = connectionTable().workLock(conn);
    if (lock.mutex()) lock.lock();
    DbConnection* connection = connectionTable().find(conn);
    if (connection == nullptr) return codeValue(ErrorCode::InvalidHandle);
    return guardExport([&] { return work(*connection); });
}

}  // namespace vumo
