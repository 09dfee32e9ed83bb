/*
 * Answers questions about SQL type codes from one constant table and turns ODBC's date and time
 * structs into text. The name and the three predicates go through findSqlType, so a code has to be
 * in the table to be called long, binary or character. The text functions first convert their
 * struct to a sqltext::DateTimeValue, which carries flags for a missing date or time, and leave
 * the formatting to sqltext.
 */
#include "odbc/sql_types.h"

#include <sqlext.h>

#include "sqltext/literals.h"

#include <algorithm>
#include <array>

namespace odbc {
namespace {

// DB2 reports its large objects as -98 (BLOB) and -99 (CLOB), Oracle's drivers as -402 and -401.
constexpr SQLSMALLINT kDb2Blob = -98;
constexpr SQLSMALLINT kDb2Clob = -99;
constexpr SQLSMALLINT kOracleClob = -401;
constexpr SQLSMALLINT kOracleBlob = -402;

//                          code                 name                  long   binary character
// ODBC 3's date and time codes (91 to 93) are left unnamed: the native library names types for
// its callers with ODBC 2's codes (9 to 11), and calls any other code SQL_UNKNOWN_TYPE.
constexpr std::array<SqlType, 27> kTypes{{
    {SQL_CHAR, "SQL_CHAR", false, false, true},
    {SQL_VARCHAR, "SQL_VARCHAR", false, false, true},
    {SQL_LONGVARCHAR, "SQL_LONGVARCHAR", true, false, true},
    {SQL_WCHAR, "SQL_WCHAR", false, false, true},
    {SQL_WVARCHAR, "SQL_WVARCHAR", false, false, true},
    {SQL_WLONGVARCHAR, "SQL_WLONGVARCHAR", true, false, true},
    {SQL_BINARY, "SQL_BINARY", false, true, false},
    {SQL_VARBINARY, "SQL_VARBINARY", false, true, false},
    {SQL_LONGVARBINARY, "SQL_LONGVARBINARY", true, true, false},
    {SQL_BIT, "SQL_BIT", false, false, false},
    {SQL_TINYINT, "SQL_TINYINT", false, false, false},
    {SQL_SMALLINT, "SQL_SMALLINT", false, false, false},
    {SQL_INTEGER, "SQL_INTEGER", false, false, false},
    {SQL_BIGINT, "SQL_BIGINT", false, false, false},
    {SQL_REAL, "SQL_REAL", false, false, false},
    {SQL_FLOAT, "SQL_FLOAT", false, false, false},
    {SQL_DOUBLE, "SQL_DOUBLE", false, false, false},
    {SQL_DECIMAL, "SQL_DECIMAL", false, false, false},
    {SQL_NUMERIC, "SQL_NUMERIC", false, false, false},
    {SQL_DATE, "SQL_DATE", false, false, false},
    {SQL_TIME, "SQL_TIME", false, false, false},
    {SQL_TIMESTAMP, "SQL_TIMESTAMP", false, false, false},
    {SQL_GUID, "SQL_GUID", false, false, false},
    {kDb2Blob, "BLOB", true, true, false},
    {kDb2Clob, "CLOB", true, false, true},
    {kOracleClob, "CLOB", true, false, true},
    {kOracleBlob, "BLOB", true, true, false},
}};

}  // namespace

// A linear search by code; the first match wins, so a code should stand in the table once.
const SqlType* findSqlType(int code) noexcept {
    const auto found =
        std::find_if(kTypes.begin(), kTypes.end(), [code](const SqlType& type) { return type.code == code; });
    // The pointer refers to an element of the constant table, so it stays valid for the whole run
    // and nobody has to free it. Null means that the code is not listed.
    return found == kTypes.end() ? nullptr : &*found;
}

std::string_view sqlTypeName(int code) noexcept {
    const SqlType* type = findSqlType(code);
    return type ? type->name : "SQL_UNKNOWN_TYPE";
}

// An unlisted code gives false here and in the two predicates below, so false does not prove that
// a type is short, or that it is neither binary nor text.
bool isLongType(int code) noexcept {
    const SqlType* type = findSqlType(code);
    return type && type->isLong;
}

bool isBinaryType(int code) noexcept {
    const SqlType* type = findSqlType(code);
    return type && type->isBinary;
}

bool isCharacterType(int code) noexcept {
    const SqlType* type = findSqlType(code);
    return type && type->isCharacter;
}

sqltext::DateTimeValue dateTimeValueOf(const SQL_DATE_STRUCT& date) {
    sqltext::DateTimeValue value;
    value.year = date.year, value.month = date.month, value.day = date.day;
    // The time fields keep their defaults; this flag tells the formatter that they are no midnight
    // read from the database.
    value.hasTime = false;
    return value;
}

sqltext::DateTimeValue dateTimeValueOf(const SQL_TIME_STRUCT& time) {
    sqltext::DateTimeValue value;
    value.hour = time.hour, value.minute = time.minute, value.second = time.second;
    // Likewise for a bare time: year, month and day were not supplied and must not be taken for a
    // date.
    value.hasDate = false;
    return value;
}

sqltext::DateTimeValue dateTimeValueOf(const SQL_TIMESTAMP_STRUCT& stamp) {
    sqltext::DateTimeValue value;
    value.year = stamp.year, value.month = stamp.month, value.day = stamp.day;
    value.hour = stamp.hour, value.minute = stamp.minute, value.second = stamp.second;
    // ODBC gives the fraction in nanoseconds. 123456789 becomes 123456 microseconds, the last
    // three digits being cut, not rounded; the remainder keeps the result below one second.
    value.microsecond = static_cast<int>(stamp.fraction / 1000 % 1000000);
    return value;
}

std::string dateTimeText(const SQL_DATE_STRUCT& date) { return sqltext::dateTimeText(dateTimeValueOf(date)); }

std::string dateTimeText(const SQL_TIME_STRUCT& time) { return sqltext::dateTimeText(dateTimeValueOf(time)); }

std::string dateTimeText(const SQL_TIMESTAMP_STRUCT& stamp) { return sqltext::dateTimeText(dateTimeValueOf(stamp)); }

}  // namespace odbc
