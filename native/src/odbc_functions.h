#pragma once
// The catalogue functions whose support a driver is asked for, by name.

#include <sql.h>

#include <optional>
#include <string>
#include <string_view>

namespace vumo {

class DbConnection;

// The ODBC function of "SQLStatistics", "SQLTables", "SQLForeignKeys", "SQLPrimaryKeys",
// "SQLProcedureColumns" or "SQLProcedures" (without regard to case); none for any other name.
std::optional<SQLUSMALLINT> catalogueFunctionNamed(std::string_view name);

// Whether the connection's driver supports the function.
bool driverSupports(DbConnection& connection, SQLUSMALLINT function);

// One line per known function, "NAME  Y" or "NAME  N", joined by "\n".
std::string catalogueFunctionReport(DbConnection& connection);

}  // namespace vumo
