#pragma once
// The SQL types that drivers report, by their SQL_* names, with what every layer asks of a
// type: whether its values are long (read in pieces, never bound whole), binary or text.

#include <sql.h>

#include <string>
#include <string_view>

#include "sqltext/literals.h"

namespace odbc {

struct SqlType {
    SQLSMALLINT code;
    std::string_view name;  // "SQL_VARCHAR"; the large objects of DB2 and Oracle are "BLOB" and "CLOB"
    bool isLong;
    bool isBinary;
    bool isCharacter;
};

// The type's row; none for a code the table does not know (a driver's own type).
const SqlType* findSqlType(int code) noexcept;

// "SQL_UNKNOWN_TYPE" for a code without a name.
std::string_view sqlTypeName(int code) noexcept;

bool isLongType(int code) noexcept;
bool isBinaryType(int code) noexcept;
bool isCharacterType(int code) noexcept;
// Long and binary: long varbinary and the binary large objects.
inline bool isBinaryLongType(int code) noexcept { return isLongType(code) && isBinaryType(code); }

// A date, time or timestamp value in the one text form that every layer writes into SQLite
// (sqltext::dateTimeText): its fraction to the microsecond, none when it is zero, so that equal
// moments are equal texts whoever wrote them.
std::string dateTimeText(const SQL_DATE_STRUCT& date);
std::string dateTimeText(const SQL_TIME_STRUCT& time);
std::string dateTimeText(const SQL_TIMESTAMP_STRUCT& stamp);
// The same values as the moments those texts write: a date alone, a time alone, or both with the
// fraction to the microsecond.
sqltext::DateTimeValue dateTimeValueOf(const SQL_DATE_STRUCT& date);
sqltext::DateTimeValue dateTimeValueOf(const SQL_TIME_STRUCT& time);
sqltext::DateTimeValue dateTimeValueOf(const SQL_TIMESTAMP_STRUCT& stamp);

}  // namespace odbc
