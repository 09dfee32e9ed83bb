#pragma once
// The few places where the engines the engine writes to disagree on the form of a statement
// that the engine generates itself: told apart by the DBMS name the driver reports.

#include <string>
#include <string_view>

namespace zelk {

enum class SqlDialect {
    Desktop,  // SQLite: the application database, desktop-database aliases and SQLite files
    PostgreSql,
    MariaDb,  // MariaDB and MySQL
    Oracle,
    SqlServer,
    Standard,  // any other ODBC source
};

// By the DBMS name of a connection ("ACCESS" for the desktop-database provider, "SQLite",
// "PostgreSQL", "MariaDB", ...), compared without regard to case.
SqlDialect DialectOfDbms(std::string_view dbmsName);

// The head of a DELETE whose condition names the table by a correlation name:
// "DELETE FROM t AS c" (SQLite requires the AS), "DELETE c FROM t AS c" for MariaDB and
// SQL Server (MariaDB refuses a correlation name after a single table), "DELETE FROM t c"
// for Oracle (which refuses AS before it).
std::string CorrelatedDeleteHead(SqlDialect dialect, std::string_view table, std::string_view correlation);

// A sort key that puts texts in the order of their bytes (code point order), whatever the
// column's collation: what the engine compares keys by. The expression unchanged where the
// engine's own order is not known.
std::string ByteOrderedText(SqlDialect dialect, std::string_view expression);

// What follows an ascending sort key so that Null comes before every value ("" where it does
// already).
std::string_view NullsFirst(SqlDialect dialect);

}  // namespace zelk
