/*
 * Reads one column of a result's current row, as text or as a double. Both calls first have
 * resultWith settle that the column exists, then pick the way of reading by the column's type tag.
 * NULL is tested before any value is read, and fieldNumber goes through fieldText for character,
 * numeric and decimal columns.
 */
#include "field_values.h"

#include <cctype>
#include <charconv>

#include "bound_value_text.h"
#include "column_buffer.h"
#include "db_connection.h"
#include "odbc/sql_types.h"
#include "vumo_error.h"

namespace vumo {
namespace {

// The current result's rows and the tag of the column (from 1), which must be there.
ResultRow& resultWith(QueryObject& statement, int32_t column) {
    ResultRow* row = statement.result();
    // The null test has to come first, as the tags are reached through the row. With three tags,
    // columns 1 to 3 pass while 0 and 4 raise.
    if (row == nullptr || column < 1 || column > static_cast<int32_t>(row->tags.size()))
        raiseError(ErrorCode::Internal);
    return *row;
}

// The leading decimal number of a text, as the C library's conversion reads it.
bool leadingNumber(const std::string& text, double& value) {
    const char* begin = text.c_str();
    const char* end = begin + text.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(*begin))) ++begin;
    // std::from_chars takes a minus sign but no leading white space or plus, so these are stepped
    // over by hand.
    if (begin < end && *begin == '+') ++begin;
    double parsed = 0;
    const auto [ptr, ec] = std::from_chars(begin, end, parsed);
    // What follows the number is ignored, so "12.5 kg" gives 12.5. A number out of double's range
    // also fails, and value is then left alone.
    if (ec != std::errc() || ptr == begin) return false;
    value = parsed;
    return true;
}

}  // namespace

int32_t fieldText(QueryObject& statement, int32_t column, std::string& text) {
    ResultRow& row = resultWith(statement, column);
    const auto index = static_cast<size_t>(column - 1);
    const int16_t tag = row.tags[index];
    text.clear();
    if (!ColumnBuffer::isTextTag(tag) && !hasFixedValueText(tag))
        raiseError(ErrorCode::TypeNotSupported, std::to_string(tag));
    return statement.guarded([&] {
        if (row.rows->isNull(index)) return 0;
        // Binary values are picked out before the text test, so that they come out as hex digits
        // and not as raw bytes.
        if (tag == -2 || tag == -3)
            text = hexText(row.rows->bytes(index));
        else if (ColumnBuffer::isTextTag(tag))
            text = row.rows->bytes(index);
        else
            fixedValueText(tag, row.rows->fixedElement(index), text);
        return 1;
    });
}

int32_t fieldNumber(QueryObject& statement, int32_t column, double& value) {
    ResultRow& row = resultWith(statement, column);
    const auto index = static_cast<size_t>(column - 1);
    const int16_t tag = row.tags[index];
    odbc::BlockFetcher& rows = *row.rows;
    if (statement.guarded([&] { return rows.isNull(index); })) return 0;
    switch (tag) {
    case -6: value = rows.fixed<int8_t>(index); return 1;
    case 5: value = rows.fixed<int16_t>(index); return 1;
    case 4: value = rows.fixed<int32_t>(index); return 1;
    // A double holds whole numbers exactly up to 2^53; larger ones are rounded, 9007199254740993
    // to 9007199254740992.
    case -5: value = static_cast<double>(rows.fixed<int64_t>(index)); return 1;
    case 7: value = rows.fixed<float>(index); return 1;
    case 6:
    case 8: value = rows.fixed<double>(index); return 1;
    case 1:
    case 2:
    case 3: {
        std::string text;
        fieldText(statement, column, text);
        if (!leadingNumber(text, value)) raiseError(ErrorCode::BadConversion, text.substr(0, 39));
        return 1;
    }
    default: raiseError(ErrorCode::BadConversion, std::string(odbc::sqlTypeName(tag)));
    }
}

}  // namespace vumo
