#pragma once
// The bare ODBC calls that the benchmarks measure their subjects against: an environment and
// connection that close themselves, statements, the one check of every call, and a timer.

#include <sql.h>
#include <sqlext.h>

#include <functional>
#include <string>

namespace bench {

// Throws std::runtime_error with the driver's first message when rc is a failure.
void checkOdbc(SQLRETURN rc, SQLSMALLINT type, SQLHANDLE handle, const char* what);

struct OdbcConnection {
    SQLHENV env = SQL_NULL_HENV;
    SQLHDBC dbc = SQL_NULL_HDBC;
    // Connects with a driver connection string ("DSN=...;UID=...;PWD=..." or "DRIVER=...").
    explicit OdbcConnection(const std::string& text);
    ~OdbcConnection();
    OdbcConnection(const OdbcConnection&) = delete;
    OdbcConnection& operator=(const OdbcConnection&) = delete;
};

struct OdbcStatement {
    SQLHSTMT handle = SQL_NULL_HSTMT;
    explicit OdbcStatement(const OdbcConnection& connection);
    ~OdbcStatement();
    OdbcStatement(const OdbcStatement&) = delete;
    OdbcStatement& operator=(const OdbcStatement&) = delete;
    void check(SQLRETURN rc, const char* what) const { checkOdbc(rc, SQL_HANDLE_STMT, handle, what); }
};

// Wall-clock seconds that the work takes.
double secondsOf(const std::function<void()>& work);

}  // namespace bench
