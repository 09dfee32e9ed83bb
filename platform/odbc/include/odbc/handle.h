#pragma once
// One move-only owner per ODBC handle: the handle is freed when its owner goes. A connection
// owner also knows whether it is connected, and rolls back and disconnects before freeing.

#include <sql.h>
#include <sqlext.h>

#include <utility>

namespace odbc {

template <SQLSMALLINT HandleType>
class Handle {
public:
    static constexpr SQLSMALLINT type = HandleType;

    Handle() = default;
    explicit Handle(SQLHANDLE handle) noexcept : handle_(handle) {}
    Handle(Handle&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
    Handle& operator=(Handle&& other) noexcept {
        if (this != &other) {
            reset();
            handle_ = std::exchange(other.handle_, nullptr);
        }
        return *this;
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    ~Handle() { reset(); }

    SQLHANDLE get() const noexcept { return handle_; }
    explicit operator bool() const noexcept { return handle_ != SQL_NULL_HANDLE; }

    // Frees the handle now; the driver manager's result.
    SQLRETURN reset() noexcept {
        if (handle_ == SQL_NULL_HANDLE) return SQL_SUCCESS;
        return SQLFreeHandle(HandleType, std::exchange(handle_, nullptr));
    }
    // Forgets a handle that the driver manager freed already (statements at disconnect).
    void release() noexcept { handle_ = nullptr; }

private:
    SQLHANDLE handle_ = nullptr;
};

using EnvironmentHandle = Handle<SQL_HANDLE_ENV>;
using StatementHandle = Handle<SQL_HANDLE_STMT>;

class ConnectionHandle {
public:
    static constexpr SQLSMALLINT type = SQL_HANDLE_DBC;

    ConnectionHandle() = default;
    explicit ConnectionHandle(SQLHANDLE handle) noexcept : handle_(handle) {}
    ConnectionHandle(ConnectionHandle&& other) noexcept
        : handle_(std::move(other.handle_)), connected_(std::exchange(other.connected_, false)) {}
    ConnectionHandle& operator=(ConnectionHandle&& other) noexcept;
    ConnectionHandle(const ConnectionHandle&) = delete;
    ConnectionHandle& operator=(const ConnectionHandle&) = delete;
    // A connection still open when its owner goes has its open transaction rolled back, so
    // that the disconnect is not refused.
    ~ConnectionHandle() { abandonConnection(); }

    SQLHDBC get() const noexcept { return handle_.get(); }
    explicit operator bool() const noexcept { return static_cast<bool>(handle_); }
    bool connected() const noexcept { return connected_; }
    void markConnected() noexcept { connected_ = true; }

    // Disconnects; the handle stays allocated. The driver manager's result.
    SQLRETURN disconnect() noexcept;
    // Frees the (disconnected) handle; the driver manager's result.
    SQLRETURN free() noexcept { return handle_.reset(); }

private:
    void abandonConnection() noexcept;

    Handle<SQL_HANDLE_DBC> handle_;
    bool connected_ = false;
};

// New handles, checked: a failure raises odbc::Error with the parent's diagnostics.
ConnectionHandle allocateConnection(SQLHENV environment);
StatementHandle allocateStatement(SQLHDBC connection);

}  // namespace odbc
