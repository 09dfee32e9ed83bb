#pragma once
// The bare ODBC calls that the benchmarks measure their subjects against, on the shared ODBC
// core: a connection and statements that close themselves, the one check of every call, and
// a timer with the line that prints its figures, and the process's peak memory.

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
    // Runs the query with its rows fetched a block of blockRows at a time; fetched receives
    // the rows of each fetch.
    void executeInBlocks(const std::string& select, SQLULEN blockRows, SQLULEN& fetched) const {
        check(SQLSetStmtAttr(handle, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(blockRows), 0),
              "rows per block");
        check(SQLSetStmtAttr(handle, SQL_ATTR_ROWS_FETCHED_PTR, &fetched, 0), "fetched counter");
        std::string text = select;
        check(SQLExecDirect(handle, reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS), "select");
    }
    // The next block of rows; false after the last.
    bool fetchBlock() const {
        const SQLRETURN rc = SQLFetchScroll(handle, SQL_FETCH_NEXT, 0);
        if (rc == SQL_NO_DATA) return false;
        check(rc, "fetch");
        return true;
    }

    odbc::StatementHandle owner;
    SQLHSTMT handle;
};

// Wall-clock seconds that the work takes.
double secondsOf(const std::function<void()>& work);
// The same in milliseconds.
double millisecondsOf(const std::function<void()>& work);

// The process's peak resident memory so far, in megabytes (getrusage).
long peakMegabytes();
// The page faults this process has taken so far that needed no reading (getrusage): mostly
// first touches of memory it had not used before.
long long minorFaults();
// The CPU time (user and system, in seconds) taken so far by this process's threads and by the
// child processes it has waited for (a reference tool run through the shell). On a busy
// machine the CPU time of a piece of work tells its cost better than the time it took.
double cpuSeconds();

// Reads every row of a query with its columns bound as texts of up to textRoom bytes, a block
// of 1000 rows per fetch, touching each value: the floor of any reader of those rows. The rows.
long long bareTextBlockRead(const std::string& odbcConnection, const std::string& select, std::size_t columns,
                            std::size_t textRoom = 64);
// One line of figures: what was measured (in a column of width characters), the rows, the
// seconds and the rows per second.
void printRate(const char* what, long long rows, double seconds, int width = 58);

}  // namespace bench
