#pragma once
// One owner per ODBC handle: the environment, a connection and a statement. Each frees its
// handle when it goes; a connection owner disconnects first when it was connected.

#include <sql.h>
#include <sqlext.h>

#include <utility>

namespace ado::odbc {

template <SQLSMALLINT HandleType>
class Handle {
public:
    Handle() = default;
    Handle(SQLSMALLINT, SQLHANDLE parent);  // allocates, raising on failure
    ~Handle() { release(); }
    Handle(Handle&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
    Handle& operator=(Handle&& other) noexcept {
        if (this != &other) {
            release();
            handle_ = std::exchange(other.handle_, nullptr);
        }
        return *this;
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;

    SQLHANDLE get() const { return handle_; }
    static constexpr SQLSMALLINT type = HandleType;

private:
    void release() noexcept {
        if (handle_ != nullptr) SQLFreeHandle(HandleType, handle_);
        handle_ = nullptr;
    }
    SQLHANDLE handle_ = nullptr;
};

using EnvironmentHandle = Handle<SQL_HANDLE_ENV>;
using StatementHandle = Handle<SQL_HANDLE_STMT>;

// A connection handle that remembers whether it is connected, to disconnect before freeing.
class ConnectionHandle {
public:
    explicit ConnectionHandle(SQLHANDLE environment);
    ~ConnectionHandle();
    ConnectionHandle(const ConnectionHandle&) = delete;
    ConnectionHandle& operator=(const ConnectionHandle&) = delete;

    SQLHANDLE get() const { return handle_.get(); }
    void markConnected() { connected_ = true; }
    static constexpr SQLSMALLINT type = SQL_HANDLE_DBC;

private:
    Handle<SQL_HANDLE_DBC> handle_;
    bool connected_ = false;
};

}  // namespace ado::odbc
