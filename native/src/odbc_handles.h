#pragma once
// One owner per ODBC handle: environment, connection and statement handles are freed when
// their owner goes.

#include <sql.h>
#include <sqlext.h>

#include <utility>

namespace vumo {

template <SQLSMALLINT HandleType>
class OdbcHandle {
public:
    OdbcHandle() = default;
    explicit OdbcHandle(SQLHANDLE handle) : handle_(handle) {}
    OdbcHandle(OdbcHandle&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
    OdbcHandle& operator=(OdbcHandle&& other) noexcept {
        if (this != &other) {
            reset();
            handle_ = std::exchange(other.handle_, nullptr);
        }
        return *this;
    }
    OdbcHandle(const OdbcHandle&) = delete;
    OdbcHandle& operator=(const OdbcHandle&) = delete;
    ~OdbcHandle() { reset(); }

    SQLHANDLE get() const { return handle_; }
    explicit operator bool() const { return handle_ != SQL_NULL_HANDLE; }

    // Frees the handle now; the result of the driver manager's free call.
    SQLRETURN reset() {
        if (handle_ == SQL_NULL_HANDLE) return SQL_SUCCESS;
        return SQLFreeHandle(HandleType, std::exchange(handle_, nullptr));
    }

    // Forgets a handle that the driver manager has freed already (statements at disconnect).
    void abandon() { handle_ = nullptr; }

private:
    SQLHANDLE handle_ = nullptr;
};

using EnvironmentHandle = OdbcHandle<SQL_HANDLE_ENV>;
using StatementHandle = OdbcHandle<SQL_HANDLE_STMT>;

// A connection handle also knows whether it is connected, and disconnects before it is freed.
class ConnectionHandle {
public:
    ConnectionHandle() = default;
    explicit ConnectionHandle(SQLHANDLE handle) : handle_(handle) {}
    ConnectionHandle(ConnectionHandle&& other) noexcept
        : handle_(std::move(other.handle_)), connected_(std::exchange(other.connected_, false)) {}
    ConnectionHandle& operator=(ConnectionHandle&& other) noexcept;
    ~ConnectionHandle();

    SQLHDBC get() const { return handle_.get(); }
    explicit operator bool() const { return static_cast<bool>(handle_); }
    bool connected() const { return connected_; }
    void markConnected() { connected_ = true; }

    // Disconnects; the handle stays allocated. The driver manager's result.
    SQLRETURN disconnect();
    // Frees the (disconnected) handle. The driver manager's result.
    SQLRETURN free() { return handle_.reset(); }

private:
    OdbcHandle<SQL_HANDLE_DBC> handle_;
    bool connected_ = false;
};

}  // namespace vumo
