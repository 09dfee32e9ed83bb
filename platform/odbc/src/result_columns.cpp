/*
 * Reads the shape of an executed or prepared statement's result: how many columns there are, and
 * each one's name, type, size, digits, nullability and sign. describeResult drives the other two
 * main steps, counting first and then describing column by column. Failures of the count and the
 * description throw through check, while failed attribute queries fall back to a default.
 */
#include "odbc/result_columns.h"

#include "odbc/diagnostics.h"

#include <algorithm>

namespace odbc {
namespace {

constexpr std::size_t kLargestName = 32767;

}  // namespace

SQLSMALLINT resultColumnCount(SQLHSTMT statement) {
    SQLSMALLINT count = 0;
    check(SQLNumResultCols(statement, &count), SQL_HANDLE_STMT, statement, "SQLNumResultCols");
    return count;
}

ResultColumn describeColumn(SQLHSTMT statement, SQLUSMALLINT number) {
    ResultColumn column;
    std::string name(256, '\0');
    for (;;) {
        SQLSMALLINT nameLength = 0;
        check(SQLDescribeCol(statement, number, reinterpret_cast<SQLCHAR*>(name.data()),
                             static_cast<SQLSMALLINT>(name.size()), &nameLength, &column.sqlType, &column.size,
                             &column.digits, &column.nullable),
              SQL_HANDLE_STMT, statement, "SQLDescribeCol");
        // A name of 300 characters does not fit the first 256 bytes, so the second round asks
        // again with 301. The other condition ends the loop once the buffer cannot grow within a
        // SQLSMALLINT length.
        if (nameLength < static_cast<SQLSMALLINT>(name.size()) || name.size() >= kLargestName) break;
        name.assign(std::min<std::size_t>(static_cast<std::size_t>(nameLength) + 1, kLargestName), '\0');
    }
    column.name = name.c_str();
    SQLLEN isUnsigned = SQL_FALSE;
    if (SQL_SUCCEEDED(SQLColAttribute(statement, number, SQL_DESC_UNSIGNED, nullptr, 0, nullptr, &isUnsigned)))
        column.isUnsigned = isUnsigned == SQL_TRUE;
    return column;
}

std::vector<ResultColumn> describeResult(SQLHSTMT statement) {
    const SQLSMALLINT count = resultColumnCount(statement);
    std::vector<ResultColumn> columns;
    // ODBC numbers columns from 1, so column n lands at index n - 1.
    for (SQLUSMALLINT number = 1; number <= count; ++number) columns.push_back(describeColumn(statement, number));
    return columns;
}

std::string columnTextAttribute(SQLHSTMT statement, SQLUSMALLINT number, SQLUSMALLINT attribute) {
    char text[512] = {};
    SQLSMALLINT length = 0;
    if (!SQL_SUCCEEDED(SQLColAttribute(statement, number, attribute, text, sizeof text, &length, nullptr))) return {};
    return text;
}

}  // namespace odbc
