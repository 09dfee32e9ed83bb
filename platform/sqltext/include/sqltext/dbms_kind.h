#pragma once
// The database product behind a connection, told from its "DBMS Name" (SQL_DBMS_NAME) and, when
// that says nothing known, from its driver's file name (SQL_DRIVER_NAME).

#include <string_view>

namespace sqltext {

enum class DbmsKind {
    Other,
    Access,      // exactly "ACCESS": the desktop database
    SqlServer,   // exactly "Microsoft SQL Server"
    Oracle,      // "ORACLE" in any case
    Db2,         // "DB2" in any case
    Sybase,      // "SYBASE" or "ANYWHERE" in any case
    PostgreSql,  // "POSTGRESQL" in any case, or the psqlODBC driver
    MariaDb,     // "MARIADB" in any case, or the MariaDB Connector/ODBC driver
    MySql,       // "MYSQL" in any case, or a MySQL driver
    Sqlite,      // "SQLITE" in any case, or a SQLite driver
};

DbmsKind dbmsKindOf(std::string_view dbmsName, std::string_view driverName = {});

// One of the five products that the program knows by name (Access, SQL Server, Oracle, DB2,
// Sybase); every other is an ODBC source of its own kind.
bool isNamedDbms(DbmsKind kind);

}  // namespace sqltext
