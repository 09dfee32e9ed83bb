/*
 * Turns one value of a row, still in its C form, into text. batchValueText takes the column's
 * bound buffer if there is one and otherwise the long value kept for that row. boundValueText
 * sorts out unsupported tags and NULL, then sends character and binary elements through
 * elementText and the rest through fixedValueText. Nothing is kept between calls.
 */
#include "bound_value_text.h"

#include <charconv>
#include <cstring>

#include "date_time_text.h"
#include "vumo_error.h"

namespace vumo {
namespace {

template <typename T>
T elementAs(const void* element) {
    // Copied rather than read through a cast pointer, so the element needs no particular
    // alignment.
    T value;
    std::memcpy(&value, element, sizeof value);
    return value;
}

// A whole number in decimal, as printf's "%d" writes it.
std::string decimalText(int64_t value) {
    char text[24];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    return std::string(text, end);
}

// Six decimals, as printf's "%f", unless those lose the value: then the shortest text that
// reads back as the same number (1e-07, 3.141592653589793).
template <typename Floating>
std::string floatingText(Floating value) {
    char text[512];
    // A float 0.1 gives "0.100000", which reads back equal and stays; 1e-07 gives "0.000000",
    // which reads back as 0 and falls to the shortest form. NaN never equals itself, so it goes
    // there too.
    auto fixed = std::to_chars(text, text + sizeof text, static_cast<double>(value), std::chars_format::fixed, 6);
    Floating back{};
    std::from_chars(text, fixed.ptr, back);
    if (fixed.ec == std::errc() && back == value) return std::string(text, fixed.ptr);
    auto exact = std::to_chars(text, text + sizeof text, value);
    return std::string(text, exact.ptr);
}

// A character or binary element: by its indicator, never beyond the element.
std::string elementText(const ColumnBuffer& buffer, int32_t row) {
    const auto* bytes = static_cast<const unsigned char*>(buffer.element(row));
    const size_t room = buffer.elementSize();
    const SQLLEN indicator = buffer.indicator(row);
    if (buffer.typeTag() == -2 || buffer.typeTag() == -3) {
        // A zero length gives empty text; SQL_NO_TOTAL is negative too but means length unknown,
        // so the whole element is shown.
        if (indicator <= 0 && indicator != SQL_NO_TOTAL) return {};
        const size_t count = indicator == SQL_NO_TOTAL ? room : std::min(room, static_cast<size_t>(indicator));
        return hexText(std::string_view(reinterpret_cast<const char*>(bytes), count));
    }
    size_t count = 0;
    if (indicator == SQL_NTS || indicator == SQL_NO_TOTAL)
        count = room;
    else if (indicator > 0)
        count = std::min(room, static_cast<size_t>(indicator));
    // Character text ends at the first zero byte even when the indicator says more; binary values
    // keep theirs, so 00 41 becomes "0041".
    const void* end = std::memchr(bytes, 0, count);
    if (end != nullptr) count = static_cast<size_t>(static_cast<const unsigned char*>(end) - bytes);
    return std::string(reinterpret_cast<const char*>(bytes), count);
}

}  // namespace

int32_t fixedValueText(int16_t tag, const void* element, std::string& out) {
    switch (tag) {
    case -6: out = decimalText(elementAs<int8_t>(element)); return 1;
    case 5: out = decimalText(elementAs<int16_t>(element)); return 1;
    case 4: out = decimalText(elementAs<int32_t>(element)); return 1;
    case -5: out = decimalText(elementAs<int64_t>(element)); return 1;
    case 7: out = floatingText(elementAs<float>(element)); return 1;
    case 6:
    case 8: out = floatingText(elementAs<double>(element)); return 1;
    case 2: out = numericRecordText(elementAs<SQL_NUMERIC_STRUCT>(element)); return 1;
    case 9: out = dateText(elementAs<SQL_DATE_STRUCT>(element)); return 1;
    case 10: out = timeText(elementAs<SQL_TIME_STRUCT>(element)); return 1;
    case 11: out = timestampText(elementAs<SQL_TIMESTAMP_STRUCT>(element)); return 1;
    default: return codeValue(ErrorCode::TypeNotSupported);
    }
}

// Keep this list in step with the switch above: boundValueText ignores fixedValueText's result, so
// a tag listed only here would return 1 with empty text.
bool hasFixedValueText(int16_t tag) {
    return tag == -6 || tag == 5 || tag == 4 || tag == -5 || tag == 7 || tag == 6 || tag == 8 || tag == 2 || tag == 9 ||
           tag == 10 || tag == 11;
}

int32_t boundValueText(const ColumnBuffer& buffer, int32_t row, std::string& out) {
    const int16_t tag = buffer.typeTag();
    const bool text = ColumnBuffer::isTextTag(tag);
    // Checked before out is cleared, so -19 leaves it untouched, even for a NULL.
    if (!text && !hasFixedValueText(tag)) return codeValue(ErrorCode::TypeNotSupported);
    out.clear();
    if (buffer.indicator(row) == SQL_NULL_DATA) return 0;
    if (text)
        out = elementText(buffer, row);
    else
        fixedValueText(tag, buffer.element(row), out);
    return 1;
}

int32_t batchValueText(const RowBatch& batch, size_t column, int32_t row, std::string& out) {
    // The column must lie within buffers; only longValues, which may be shorter, is checked for
    // its size.
    if (const ColumnBuffer* buffer = batch.buffers[column]) return boundValueText(*buffer, row, out);
    if (column >= batch.longValues.size() || !batch.longValues[column]) return codeValue(ErrorCode::TypeNotSupported);
    const LongValue& value = *batch.longValues[column];
    out.clear();
    // Null bytes mean a NULL value, while an empty string is a value and returns 1.
    if (value.bytes == nullptr) return 0;
    out = value.binary ? hexText(*value.bytes) : *value.bytes;
    return 1;
}

}  // namespace vumo
