#pragma once
// Direct ODBC access for the tests: statements on a server and rows as text.

#include <string>

#include "jet/error.h"
#include "odbc_handles.h"

namespace jet::testing {

inline void odbcExec(const jet::odbc::Connection& connection, std::string sql) {
    jet::odbc::Statement stmt(connection);
    stmt.check(SQLExecDirect(stmt.get(), reinterpret_cast<SQLCHAR*>(sql.data()), SQL_NTS), "run " + sql);
}

// Rows of sql, values joined by "|", rows by "\n", NULL as "NULL".
inline std::string odbcRows(const jet::odbc::Connection& connection, std::string sql) {
    jet::odbc::Statement stmt(connection);
    stmt.check(SQLExecDirect(stmt.get(), reinterpret_cast<SQLCHAR*>(sql.data()), SQL_NTS), "run " + sql);
    SQLSMALLINT columns = 0;
    stmt.check(SQLNumResultCols(stmt.get(), &columns), "count columns");
    std::string out;
    for (;;) {
        const SQLRETURN rc = SQLFetch(stmt.get());
        if (rc == SQL_NO_DATA) break;
        stmt.check(rc, "fetch");
        if (!out.empty()) out += "\n";
        for (SQLUSMALLINT i = 1; i <= static_cast<SQLUSMALLINT>(columns); ++i) {
            char buffer[4096];
            SQLLEN indicator = 0;
            stmt.check(SQLGetData(stmt.get(), i, SQL_C_CHAR, buffer, sizeof buffer, &indicator), "get data");
            if (i > 1) out += "|";
            out += indicator == SQL_NULL_DATA ? std::string("NULL") : std::string(buffer);
        }
    }
    return out;
}

}  // namespace jet::testing
