#pragma once
// The bare ODBC calls that the benchmarks measure their subjects against, on the shared ODBC
// core: a connection and statements that close themselves, the one check of every call, and
// a timer with the line that prints its figures.

#include "odbc/diagnostics.h"
#include "odbc/environment.h"

#include <functional>
#include <string>

namespace bench {

// Throws odbc::Error (a std::runtime_error) with the driver's records when rc is a failure.
inline void checkOdbc(SQLRETURN rc, SQLSMALLINT type, SQLHANDLE handle, const char* what) {
    odbc::check(rc, type, handle, what);
}

struct OdbcConnection {
    // Connects with a driver connection string ("DSN=...;UID=...;PWD=..." or "DRIVER=...").
    explicit OdbcConnection(const std::string& text)
        : link(odbc::connectByString(text)), env(link.environment.get()), dbc(link.connection.get()) {}

    odbc::Link link;
    SQLHENV env;
    SQLHDBC dbc;
};

struct OdbcStatement {
    explicit OdbcStatement(const OdbcConnection& connection)
        : owner(odbc::allocateStatement(connection.dbc)), handle(owner.get()) {}
    void check(SQLRETURN rc, const char* what) const { checkOdbc(rc, SQL_HANDLE_STMT, handle, what); }

    odbc::StatementHandle owner;
    SQLHSTMT handle;
};

// Wall-clock seconds that the work takes.
double secondsOf(const std::function<void()>& work);

// One line of figures: what was measured (in a column of width characters), the rows, the
// seconds and the rows per second.
void printRate(const char* what, long long rows, double seconds, int width = 58);

}  // namespace bench
