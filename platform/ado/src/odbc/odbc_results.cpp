#include "odbc_results.h"

#include "automation/vb_date.h"
#include "../rowset_sizes.h"
#include "odbc_check.h"
#include "odbc_types.h"

#include <sqlext.h>

#include <cstring>

namespace ado::odbc {
namespace {

using automation::Variant;

constexpr std::size_t kPieceSize = 64 * 1024;

// A text attribute of a result column; empty when the driver does not give it.
std::string textAttribute(const StatementHandle& statement, SQLUSMALLINT number, SQLUSMALLINT attribute) {
    char text[512] = {};
    SQLSMALLINT length = 0;
    if (!SQL_SUCCEEDED(SQLColAttribute(statement.get(), number, attribute, text, sizeof text, &length, nullptr)))
        return {};
    return text;
}

ColumnDescription describeColumn(const StatementHandle& statement, SQLUSMALLINT number) {
    ColumnDescription column;
    SQLCHAR name[512] = {};
    SQLSMALLINT nameLength = 0;
    check(SQLDescribeCol(statement.get(), number, name, sizeof name, &nameLength, &column.sqlType, &column.size,
                         &column.digits, &column.nullable),
          statement, "SQLDescribeCol");
    column.name = reinterpret_cast<const char*>(name);
    SQLLEN isUnsigned = SQL_FALSE;
    if (SQL_SUCCEEDED(SQLColAttribute(statement.get(), number, SQL_DESC_UNSIGNED, nullptr, 0, nullptr, &isUnsigned)))
        column.isUnsigned = isUnsigned == SQL_TRUE && column.sqlType != SQL_BIT;
    column.baseCatalog = textAttribute(statement, number, SQL_DESC_CATALOG_NAME);
    column.baseSchema = textAttribute(statement, number, SQL_DESC_SCHEMA_NAME);
    column.baseTable = textAttribute(statement, number, SQL_DESC_BASE_TABLE_NAME);
    column.baseColumn = textAttribute(statement, number, SQL_DESC_BASE_COLUMN_NAME);
    return column;
}

// Reads a character or binary value whole; nothing for Null.
std::optional<std::string> readBytes(const StatementHandle& statement, SQLUSMALLINT column, SQLSMALLINT cType) {
    const std::size_t terminator = cType == SQL_C_CHAR ? 1 : 0;
    std::string value;
    std::string piece(kPieceSize, '\0');
    for (;;) {
        SQLLEN indicator = 0;
        SQLRETURN rc = check(SQLGetData(statement.get(), column, cType, piece.data(),
                                        static_cast<SQLLEN>(piece.size()), &indicator),
                             statement, "SQLGetData");
        if (rc == SQL_NO_DATA) return value;
        if (indicator == SQL_NULL_DATA) return std::nullopt;
        const bool more = rc == SQL_SUCCESS_WITH_INFO &&
                          (indicator == SQL_NO_TOTAL || static_cast<std::size_t>(indicator) + terminator > piece.size());
        if (!more) {
            value.append(piece.data(), static_cast<std::size_t>(indicator));
            return value;
        }
        value.append(piece.data(), piece.size() - terminator);
    }
}

template <typename T>
std::optional<T> readFixed(const StatementHandle& statement, SQLUSMALLINT column, SQLSMALLINT cType) {
    T value{};
    SQLLEN indicator = 0;
    check(SQLGetData(statement.get(), column, cType, &value, sizeof value, &indicator), statement, "SQLGetData");
    if (indicator == SQL_NULL_DATA) return std::nullopt;
    return value;
}

double serialOf(const SQL_TIMESTAMP_STRUCT& stamp) {
    return automation::dateFromParts({stamp.year, stamp.month, stamp.day, stamp.hour, stamp.minute, stamp.second});
}

Variant readValue(const StatementHandle& statement, SQLUSMALLINT column, const FieldInfo& field) {
    auto orNull = [](const auto& value, auto&& make) { return value ? make(*value) : Variant::null(); };
    switch (field.type) {
    case adBoolean:
        return orNull(readFixed<unsigned char>(statement, column, SQL_C_BIT), [](unsigned char v) { return Variant(v != 0); });
    case adTinyInt: case adUnsignedTinyInt: case adSmallInt: case adUnsignedSmallInt:
    case adInteger: case adUnsignedInt: case adBigInt: case adUnsignedBigInt:
        return orNull(readFixed<std::int64_t>(statement, column, SQL_C_SBIGINT),
                      [](std::int64_t v) { return Variant(v); });
    case adSingle: case adDouble:
        return orNull(readFixed<double>(statement, column, SQL_C_DOUBLE), [](double v) { return Variant(v); });
    case adDBDate: case adDBTime: case adDBTimeStamp:
        return orNull(readFixed<SQL_TIMESTAMP_STRUCT>(statement, column, SQL_C_TYPE_TIMESTAMP),
                      [&](const SQL_TIMESTAMP_STRUCT& v) {
                          auto stamp = v;
                          if (field.type == adDBTime) stamp.year = 1899, stamp.month = 12, stamp.day = 30;
                          return Variant::date(serialOf(stamp));
                      });
    case adBinary: case adVarBinary: case adLongVarBinary:
        return orNull(readBytes(statement, column, SQL_C_BINARY), [](const std::string& bytes) {
            return Variant(automation::ByteArray(bytes.begin(), bytes.end()));
        });
    case adNumeric:
        return orNull(readBytes(statement, column, SQL_C_CHAR), [](const std::string& text) {
            auto decimal = automation::Decimal::parse(text);
            return decimal ? Variant(*decimal) : Variant(text);
        });
    default:
        return orNull(readBytes(statement, column, SQL_C_CHAR), [](const std::string& text) { return Variant(text); });
    }
}

// Drivers' column sizes are not always bounds (the SQLite driver reports 255 for BLOB and
// TEXT columns of any length): a column holding a longer value becomes a long one.
void widenToValues(Rowset& rowset, std::size_t column) {
    auto& field = rowset.fields[column];
    if (!isTextType(field.type) && !isBinaryType(field.type)) return;
    std::size_t longest = longestValue(rowset, column);
    if (longest <= static_cast<std::size_t>(std::max(field.definedSize, 0))) return;
    field.type = isBinaryType(field.type) ? adLongVarBinary
                 : (field.type == adWChar || field.type == adVarWChar || field.type == adLongVarWChar) ? adLongVarWChar
                                                                                                       : adLongVarChar;
    field.attributes = (field.attributes & ~adFldFixed) | adFldLong;
    field.definedSize = static_cast<std::int32_t>(std::min<std::size_t>(longest, INT32_MAX));
}

std::int64_t rowCountOf(const StatementHandle& statement) {
    SQLLEN count = -1;
    check(SQLRowCount(statement.get(), &count), statement, "SQLRowCount");
    return count;
}

}  // namespace

Rowset readRowset(const StatementHandle& statement) {
    SQLSMALLINT columns = 0;
    check(SQLNumResultCols(statement.get(), &columns), statement, "SQLNumResultCols");
    Rowset rowset;
    for (SQLUSMALLINT i = 1; i <= columns; ++i) rowset.fields.push_back(fieldInfoOf(describeColumn(statement, i)));
    while (check(SQLFetch(statement.get()), statement, "SQLFetch") != SQL_NO_DATA) {
        RowValues row;
        row.reserve(rowset.fields.size());
        for (SQLUSMALLINT i = 1; i <= columns; ++i) row.push_back(readValue(statement, i, rowset.fields[i - 1]));
        rowset.rows.push_back(std::move(row));
    }
    for (std::size_t i = 0; i < rowset.fields.size(); ++i) widenToValues(rowset, i);
    return rowset;
}

std::vector<Result> readResults(const StatementHandle& statement) {
    std::vector<Result> results;
    do {
        SQLSMALLINT columns = 0;
        check(SQLNumResultCols(statement.get(), &columns), statement, "SQLNumResultCols");
        Result result;
        if (columns > 0)
            result.rowset = readRowset(statement);
        else
            result.recordsAffected = rowCountOf(statement);
        results.push_back(std::move(result));
    } while (check(SQLMoreResults(statement.get()), statement, "SQLMoreResults") != SQL_NO_DATA);
    return results;
}

}  // namespace ado::odbc
