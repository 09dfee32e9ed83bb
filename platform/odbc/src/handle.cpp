/*
 * Allocates connection and statement handles and ends connections. connected_ keeps a connection
 * from being ended twice: it moves along with the handle and is cleared once the connection is
 * given up.
 */
#include "odbc/handle.h"

#include "odbc/diagnostics.h"

namespace odbc {

ConnectionHandle& ConnectionHandle::operator=(ConnectionHandle&& other) noexcept {
    if (this != &other) {
        abandonConnection();
        handle_ = std::move(other.handle_);
        connected_ = std::exchange(other.connected_, false);
    }
    return *this;
}

void ConnectionHandle::abandonConnection() noexcept {
    if (!connected_) return;
    // SQLDisconnect fails while a transaction is open, so that is rolled back first.
    SQLEndTran(SQL_HANDLE_DBC, handle_.get(), SQL_ROLLBACK);
    SQLDisconnect(handle_.get());
    connected_ = false;
}

SQLRETURN ConnectionHandle::disconnect() noexcept {
    if (!connected_) return SQL_SUCCESS;
    const SQLRETURN rc = SQLDisconnect(handle_.get());
    // After a failure, such as an open transaction, the mark stays, and abandonConnection can
    // still end the connection.
    if (SQL_SUCCEEDED(rc)) connected_ = false;
    return rc;
}

ConnectionHandle allocateConnection(SQLHENV environment) {
    SQLHANDLE handle = SQL_NULL_HANDLE;
    check(SQLAllocHandle(SQL_HANDLE_DBC, environment, &handle), SQL_HANDLE_ENV, environment, "SQLAllocHandle");
    return ConnectionHandle(handle);
}

StatementHandle allocateStatement(SQLHDBC connection) {
    SQLHANDLE handle = SQL_NULL_HANDLE;
    // On failure there is no new handle, so the diagnostics are read from the parent.
    check(SQLAllocHandle(SQL_HANDLE_STMT, connection, &handle), SQL_HANDLE_DBC, connection, "SQLAllocHandle");
    return StatementHandle(handle);
}

}  // namespace odbc
