#pragma once
// Direct ODBC access for the tests: statements on a server and rows as text.

#include <string>

#include "jet/error.h"
#include "odbc/long_value.h"
#include "odbc/result_columns.h"
#include "odbc_source.h"

namespace jet::testing {

inline void odbcExec(const jet::odbc::Connection& connection, std::string sql) {
    jet::odbc::Statement stmt(connection);
    stmt.check(SQLExecDirect(stmt.get(), reinterpret_cast<SQLCHAR*>(sql.data()), SQL_NTS), "run " + sql);
}

// Rows of sql, values joined by "|", rows by "\n", NULL as "NULL".
inline std::string odbcRows(const jet::odbc::Connection& connection, std::string sql) {
    jet::odbc::Statement stmt(connection);
    stmt.check(SQLExecDirect(stmt.get(), reinterpret_cast<SQLCHAR*>(sql.data()), SQL_NTS), "run " + sql);
    const SQLSMALLINT columns =
        connection.guarded("count columns", [&] { return ::odbc::resultColumnCount(stmt.get()); });
    std::string out;
    for (;;) {
        const SQLRETURN rc = SQLFetch(stmt.get());
        if (rc == SQL_NO_DATA) break;
        stmt.check(rc, "fetch");
        if (!out.empty()) out += "\n";
        for (SQLUSMALLINT i = 1; i <= static_cast<SQLUSMALLINT>(columns); ++i) {
            const auto value =
                connection.guarded("get data", [&] { return ::odbc::readWhole(stmt.get(), i, SQL_C_CHAR); });
            if (i > 1) out += "|";
            out += value ? *value : std::string("NULL");
        }
    }
    return out;
}

}  // namespace jet::testing
