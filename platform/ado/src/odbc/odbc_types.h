#pragma once
// ADO's field types for ODBC's SQL types, and back for parameters.

#include "ado/field_info.h"
#include "odbc/result_columns.h"

#include <sql.h>

#include <optional>

namespace ado::odbc {

struct ColumnDescription : ::odbc::ResultColumn {
    std::string baseCatalog;  // where the values come from, when the driver says
    std::string baseSchema;
    std::string baseTable;
    std::string baseColumn;
    std::string typeName;  // the driver's name of the column's type
};

DataType adoTypeOf(SQLSMALLINT sqlType, bool isUnsigned = false);
FieldInfo fieldInfoOf(const ColumnDescription& column);
// The SQL type a parameter of the ADO type is bound as.
SQLSMALLINT sqlTypeOf(DataType type);

// A date of an ODBC timestamp, its fraction of a second kept to the microsecond, and back.
double dateOfStamp(const SQL_TIMESTAMP_STRUCT& stamp);
SQL_TIMESTAMP_STRUCT stampOfDate(double date);
// The date of a timestamp that names a moment a date holds; none for parts no calendar has
// (MariaDB's month or day 0, which dateOfStamp carries into the month before) or a moment
// beyond a date's range (psqlODBC's year -9999 for minus infinity, the last microsecond of 9999).
std::optional<double> dateOfCalendarStamp(const SQL_TIMESTAMP_STRUCT& stamp);

}  // namespace ado::odbc
