/*
 * Keeps one column's values for a block of rows in a single buffer, width_ bytes per row, beside
 * one length indicator per row. Binding gives the driver the addresses of both, so the array must
 * outlive the binding.
 */
#include "odbc/column_array.h"

#include "odbc/diagnostics.h"

#include <algorithm>

namespace odbc {

ColumnArray::ColumnArray(SQLSMALLINT cType, std::size_t width, std::size_t rows)
    : cType_(cType), width_(std::max<std::size_t>(width, 1)), values_(width_ * rows, 0), indicators_(rows, 0) {}

// With room for 1024 bytes, a reported length of 1500 means a cut value; NULL's negative indicator
// does not.
bool ColumnArray::truncated(std::size_t row) const noexcept {
    if (!holdsBytes()) return false;
    const SQLLEN length = indicators_[row];
    return length == SQL_NO_TOTAL || (length > 0 && static_cast<std::size_t>(length) > room());
}

std::string_view ColumnArray::bytes(std::size_t row) const noexcept {
    const SQLLEN length = indicators_[row];
    const auto* start = reinterpret_cast<const char*>(element(row));
    // The length is unknown here, so the search for the terminator stops at the element's room.
    if (length == SQL_NTS) return std::string_view(start, ::strnlen(start, room()));
    // an empty value still points into its element, so that it is never taken for a missing one
    if (length <= 0) return std::string_view(start, 0);
    // The indicator of a cut value tells its full length, hence the limit to what the element
    // holds.
    return std::string_view(start, std::min(static_cast<std::size_t>(length), room()));
}

void ColumnArray::bindAsColumn(SQLHSTMT statement, SQLUSMALLINT column) {
    check(SQLBindCol(statement, column, cType_, values(), static_cast<SQLLEN>(width_), indicators()), SQL_HANDLE_STMT,
          statement, "SQLBindCol");
}

void ColumnArray::bindAsParameter(SQLHSTMT statement, SQLUSMALLINT number, SQLSMALLINT sqlType, SQLULEN columnSize,
                                  SQLSMALLINT digits) {
    check(SQLBindParameter(statement, number, SQL_PARAM_INPUT, cType_, sqlType, columnSize, digits, values(),
                           static_cast<SQLLEN>(width_), indicators()),
          SQL_HANDLE_STMT, statement, "SQLBindParameter");
}

}  // namespace odbc
