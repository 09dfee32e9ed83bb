/*
 * Translates between ODBC and ADO: type codes in both directions, a described result column into a
 * FieldInfo, and timestamp structures to and from dates held as doubles. fieldInfoOf builds on
 * adoTypeOf, corrected by the column's type name, and derives sizes and attributes from the
 * resulting ADO type rather than from the driver's code. The two directions are not exact
 * inverses, since several ADO types share one SQL type. The functions keep no state and need no
 * connection.
 */
#include "odbc_types.h"

#include "automation/vb_date.h"
#include "automation/vb_text.h"

#include <sqlext.h>

#include <chrono>
#include <limits>

namespace ado::odbc {

// The sign matters only for the four integer types; elsewhere isUnsigned is ignored. Dates and
// times are accepted under both their ODBC 2 and ODBC 3 codes, since a driver may report either.
DataType adoTypeOf(SQLSMALLINT sqlType, bool isUnsigned) {
    switch (sqlType) {
    case SQL_CHAR: return adChar;
    case SQL_VARCHAR: return adVarChar;
    case SQL_LONGVARCHAR: return adLongVarChar;
    case SQL_WCHAR: return adWChar;
    case SQL_WVARCHAR: return adVarWChar;
    case SQL_WLONGVARCHAR: return adLongVarWChar;
    case SQL_DECIMAL:
    case SQL_NUMERIC: return adNumeric;
    case SQL_BIT: return adBoolean;
    case SQL_TINYINT: return isUnsigned ? adUnsignedTinyInt : adTinyInt;
    case SQL_SMALLINT: return isUnsigned ? adUnsignedSmallInt : adSmallInt;
    case SQL_INTEGER: return isUnsigned ? adUnsignedInt : adInteger;
    case SQL_BIGINT: return isUnsigned ? adUnsignedBigInt : adBigInt;
    case SQL_REAL: return adSingle;
    case SQL_FLOAT:
    case SQL_DOUBLE: return adDouble;
    case SQL_BINARY: return adBinary;
    case SQL_VARBINARY: return adVarBinary;
    case SQL_LONGVARBINARY: return adLongVarBinary;
    case SQL_DATE:
    case SQL_TYPE_DATE: return adDBDate;
    case SQL_TIME:
    case SQL_TYPE_TIME: return adDBTime;
    case SQL_TIMESTAMP:
    case SQL_TYPE_TIMESTAMP: return adDBTimeStamp;
    case SQL_GUID: return adGUID;
    default: return adVarChar;  // a driver's own type: its values are read as text
    }
}

namespace {

// The SQLite driver describes a BLOB column as BINARY(255) and a CLOB column as VARCHAR(255),
// though they hold values of any length: a longer value written to such a field would be
// refused. Columns of these type names are long whatever the driver reports.
DataType typeOfColumn(const ColumnDescription& column) {
    // Both corrections need the reported type to be of the right family, so a column named BLOB
    // but described as text stays text. A CLOB keeps its character width: a wide type becomes
    // adLongVarWChar, a narrow one adLongVarChar.
    const DataType type = adoTypeOf(column.sqlType, column.isUnsigned);
    if (isBinaryType(type) && automation::equalsNoCase(column.typeName, "BLOB")) return adLongVarBinary;
    if (isTextType(type) && !isLongType(type) && automation::equalsNoCase(column.typeName, "CLOB"))
        return type == adWChar || type == adVarWChar ? adLongVarWChar : adLongVarChar;
    return type;
}

}  // namespace

FieldInfo fieldInfoOf(const ColumnDescription& column) {
    FieldInfo field;
    field.name = column.name;
    field.type = typeOfColumn(column);
    // Drivers may report huge sizes for long columns. 4294967295 becomes 2147483647 here, where a
    // plain cast to 32 bits would give -1.
    auto size = column.size > static_cast<SQLULEN>(std::numeric_limits<std::int32_t>::max())
                    ? std::numeric_limits<std::int32_t>::max()
                    : static_cast<std::int32_t>(column.size);
    // Tests the corrected field.type, as do the attributes below, so that a CLOB reported as
    // VARCHAR(255) is flagged as long.
    if (isTextType(field.type) || isBinaryType(field.type)) field.definedSize = size;
    if (field.type == adNumeric) {
        // Both values are brought into the range of a byte before the cast: a size of 300 gives
        // 255 instead of wrapping to 44, and -1 digits give a scale of 0 instead of 255.
        field.precision = static_cast<std::uint8_t>(std::min<SQLULEN>(column.size, 255));
        field.numericScale = static_cast<std::uint8_t>(std::max<SQLSMALLINT>(column.digits, 0));
    }
    if (isLongType(field.type)) field.attributes |= adFldLong;
    // Unknown nullability counts as nullable, so only a column known to refuse nulls lacks these
    // flags.
    if (column.nullable != SQL_NO_NULLS) field.attributes |= adFldIsNullable | adFldMayBeNull;
    if (!isTextType(field.type) && !isBinaryType(field.type)) field.attributes |= adFldFixed;
    // Text and binary fields are fixed only in their padded forms; the varying and long ones stay
    // without the flag.
    if (field.type == adChar || field.type == adWChar || field.type == adBinary) field.attributes |= adFldFixed;
    field.attributes |= adFldUpdatable;
    field.baseCatalog = column.baseCatalog;
    field.baseSchema = column.baseSchema;
    field.baseTable = column.baseTable;
    // Some drivers name the base table but not the column; the result column's own name then
    // stands in. Without a base table, as for an expression, the base column stays empty.
    field.baseColumn = column.baseColumn.empty() && !column.baseTable.empty() ? column.name : column.baseColumn;
    return field;
}

// Signed and unsigned types share a code because ODBC has no unsigned SQL types, so the sign is
// lost here. Currency and decimal types all become SQL_NUMERIC, which adoTypeOf would turn back
// into adNumeric. Types without a case are passed as SQL_VARCHAR.
SQLSMALLINT sqlTypeOf(DataType type) {
    switch (type) {
    case adBoolean: return SQL_BIT;
    case adTinyInt:
    case adUnsignedTinyInt: return SQL_TINYINT;
    case adSmallInt:
    case adUnsignedSmallInt: return SQL_SMALLINT;
    case adInteger:
    case adUnsignedInt: return SQL_INTEGER;
    case adBigInt:
    case adUnsignedBigInt: return SQL_BIGINT;
    case adSingle: return SQL_REAL;
    case adDouble: return SQL_DOUBLE;
    case adCurrency:
    case adDecimal:
    case adNumeric:
    case adVarNumeric: return SQL_NUMERIC;
    case adDate:
    case adDBTimeStamp: return SQL_TYPE_TIMESTAMP;
    case adDBDate: return SQL_TYPE_DATE;
    case adDBTime: return SQL_TYPE_TIME;
    case adBinary: return SQL_BINARY;
    case adVarBinary: return SQL_VARBINARY;
    case adLongVarBinary: return SQL_LONGVARBINARY;
    case adChar: return SQL_CHAR;
    case adLongVarChar: return SQL_LONGVARCHAR;
    case adWChar: return SQL_WCHAR;
    case adVarWChar: return SQL_WVARCHAR;
    case adLongVarWChar: return SQL_WLONGVARCHAR;
    case adGUID: return SQL_GUID;
    default: return SQL_VARCHAR;
    }
}

namespace {
// ODBC counts a timestamp's fraction in nanoseconds, while the date functions used here work in
// microseconds.
constexpr SQLUINTEGER kNanosecondsPerMicrosecond = 1000;
}

// Does not check the parts; use dateOfCalendarStamp for values that may not form a real date.
double dateOfStamp(const SQL_TIMESTAMP_STRUCT& stamp) {
    // Adding half a unit rounds to the nearest microsecond: 123456789 becomes 123457. A fraction
    // from 999999500 on gives 1000000, a full second, which is handed to dateFromParts as it is.
    const int microsecond =
        static_cast<int>((stamp.fraction + kNanosecondsPerMicrosecond / 2) / kNanosecondsPerMicrosecond);
    return automation::dateFromParts({stamp.year, stamp.month, stamp.day, stamp.hour, stamp.minute, stamp.second},
                                     microsecond);
}

// The parts are checked before the conversion, so 29 February 2023 or a second of 60 gives no
// value instead of being carried into another day or minute.
std::optional<double> dateOfCalendarStamp(const SQL_TIMESTAMP_STRUCT& stamp) {
    const std::chrono::year_month_day day{std::chrono::year{stamp.year}, std::chrono::month{stamp.month},
                                          std::chrono::day{stamp.day}};
    if (!day.ok() || stamp.hour > 23 || stamp.minute > 59 || stamp.second > 59 || stamp.fraction > 999999999)
        return std::nullopt;
    const double date = dateOfStamp(stamp);
    // A real calendar day can still lie outside the range that a date can hold, so the result is
    // checked as well.
    if (!automation::inDateRange(date)) return std::nullopt;
    return date;
}

// The values follow the member order of SQL_TIMESTAMP_STRUCT, with the fraction last. 123457
// microseconds give a fraction of 123457000, which dateOfStamp rounds back to 123457.
SQL_TIMESTAMP_STRUCT stampOfDate(double date) {
    const automation::PreciseDateParts precise = automation::preciseDateParts(date);
    const automation::DateParts& parts = precise.parts;
    return SQL_TIMESTAMP_STRUCT{static_cast<SQLSMALLINT>(parts.year),
                                static_cast<SQLUSMALLINT>(parts.month),
                                static_cast<SQLUSMALLINT>(parts.day),
                                static_cast<SQLUSMALLINT>(parts.hour),
                                static_cast<SQLUSMALLINT>(parts.minute),
                                static_cast<SQLUSMALLINT>(parts.second),
                                static_cast<SQLUINTEGER>(precise.microsecond) * kNanosecondsPerMicrosecond};
}

}  // namespace ado::odbc
