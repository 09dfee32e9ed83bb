#include "odbc_handles.h"

namespace vumo {

ConnectionHandle& ConnectionHandle::operator=(ConnectionHandle&& other) noexcept {
    if (this != &other) {
        if (connected_) SQLDisconnect(handle_.get());
        handle_ = std::move(other.handle_);
        connected_ = std::exchange(other.connected_, false);
    }
    return *this;
}

ConnectionHandle::~ConnectionHandle() {
    // A connection still open when its owner goes (the process ends, or an open failed half
    // way): an open transaction is rolled back so that the disconnect is not refused.
    if (connected_) {
        SQLEndTran(SQL_HANDLE_DBC, handle_.get(), SQL_ROLLBACK);
        SQLDisconnect(handle_.get());
    }
}

SQLRETURN ConnectionHandle::disconnect() {
    if (!connected_) return SQL_SUCCESS;
    const SQLRETURN rc = SQLDisconnect(handle_.get());
    if (SQL_SUCCEEDED(rc)) connected_ = false;
    return rc;
}

}  // namespace vumo
