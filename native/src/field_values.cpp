#include "field_values.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstring>

#include "bound_value_text.h"
#include "column_buffer.h"
#include "query_object.h"
#include "sql_types.h"
#include "vumo_error.h"

namespace vumo {
namespace {

const ColumnBuffer& columnBuffer(const QueryObject& statement, int32_t column) {
    const ResultRow* row = statement.result();
    if (row == nullptr || column < 1 || column > static_cast<int32_t>(row->buffers.size()))
        raiseError(ErrorCode::Internal);
    return row->buffers[static_cast<size_t>(column - 1)];
}

template <typename Number>
Number elementValue(const ColumnBuffer& buffer) {
    Number value{};
    std::memcpy(&value, buffer.element(0), sizeof value);
    return value;
}

// The leading decimal number of a text, as the C library's conversion reads it.
bool leadingNumber(const std::string& text, double& value) {
    const char* begin = text.c_str();
    const char* end = begin + text.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(*begin))) ++begin;
    if (begin < end && *begin == '+') ++begin;
    double parsed = 0;
    const auto [ptr, ec] = std::from_chars(begin, end, parsed);
    if (ec != std::errc() || ptr == begin) return false;
    value = parsed;
    return true;
}

}  // namespace

int32_t fieldText(const QueryObject& statement, int32_t column, std::string& text) {
    const ColumnBuffer& buffer = columnBuffer(statement, column);
    text.clear();
    if (buffer.indicator(0) == SQL_NULL_DATA) return 0;
    if (buffer.isText()) {
        text = statement.result()->texts[static_cast<size_t>(column - 1)];
        return 1;
    }
    if (boundValueText(buffer, 0, text) < 0) raiseError(ErrorCode::TypeNotSupported, std::to_string(buffer.typeTag()));
    return 1;
}

int32_t fieldNumber(const QueryObject& statement, int32_t column, double& value) {
    const ColumnBuffer& buffer = columnBuffer(statement, column);
    if (buffer.indicator(0) == SQL_NULL_DATA) return 0;
    switch (buffer.typeTag()) {
    case -6: value = elementValue<int8_t>(buffer); return 1;
    case 5: value = elementValue<int16_t>(buffer); return 1;
    case 4: value = elementValue<int32_t>(buffer); return 1;
    case -5: value = static_cast<double>(elementValue<int64_t>(buffer)); return 1;
    case 7: value = elementValue<float>(buffer); return 1;
    case 6: case 8: value = elementValue<double>(buffer); return 1;
    case 1: case 2: case 3: {
        std::string text;
        fieldText(statement, column, text);
        if (!leadingNumber(text, value)) raiseError(ErrorCode::BadConversion, text.substr(0, 39));
        return 1;
    }
    default:
        raiseError(ErrorCode::BadConversion, std::string(sqlTypeName(buffer.typeTag())));
    }
}

}  // namespace vumo
