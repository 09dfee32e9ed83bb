#include "field_values.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstring>

#include "column_buffer.h"
#include "date_time_text.h"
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

// Six decimals, as printf's "%f", unless those lose the value: then the shortest exact form.
template <typename Floating>
std::string floatingText(Floating value) {
    char text[512];
    auto fixed = std::to_chars(text, text + sizeof text, static_cast<double>(value), std::chars_format::fixed, 6);
    Floating back{};
    std::from_chars(text, fixed.ptr, back);
    if (fixed.ec == std::errc() && back == value) return std::string(text, fixed.ptr);
    auto exact = std::to_chars(text, text + sizeof text, value);
    return std::string(text, exact.ptr);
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
    switch (buffer.typeTag()) {
    case -6: text = std::to_string(elementValue<int8_t>(buffer)); break;
    case 5: text = std::to_string(elementValue<int16_t>(buffer)); break;
    case 4: text = std::to_string(elementValue<int32_t>(buffer)); break;
    case -5: text = std::to_string(elementValue<int64_t>(buffer)); break;
    case 7: text = floatingText(elementValue<float>(buffer)); break;
    case 6: case 8: text = floatingText(elementValue<double>(buffer)); break;
    case 11: text = timestampText(elementValue<SQL_TIMESTAMP_STRUCT>(buffer)); break;
    case 9: text = dateText(elementValue<SQL_DATE_STRUCT>(buffer)); break;
    case 10: text = timeText(elementValue<SQL_TIME_STRUCT>(buffer)); break;
    case 2: case 3: text = numericRecordText(elementValue<SQL_NUMERIC_STRUCT>(buffer)); break;
    default:
        if (!buffer.isText()) raiseError(ErrorCode::TypeNotSupported, std::to_string(buffer.typeTag()));
        text = statement.result()->texts[static_cast<size_t>(column - 1)];
    }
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
