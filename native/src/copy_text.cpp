/*
 * Writes rows of bound column buffers straight into the caller's string, value by value, so that a
 * large set needs no text of its own first. Each value takes one of four paths: the NULL mark, hex
 * digits, escaped text, or the text of a fixed-size value. A value that cannot be written whole
 * stops the work, and the string is cut back to its earlier length. Whether a column suits this
 * form at all is a separate question, answered from its type without looking at values.
 */
#include "copy_text.h"

#include <cstring>

#include "bound_value_text.h"
#include "date_time_text.h"
#include "odbc/sql_types.h"

namespace vumo {
namespace {

bool isBinaryTag(int16_t tag) { return tag == -2 || tag == -3; }

// A text value by its length, escaped; false for a NUL byte, which no PostgreSQL text holds.
bool appendText(std::string& out, const char* bytes, size_t length) {
    if (std::memchr(bytes, 0, length) != nullptr) return false;
    // Start of the run not copied yet, so that bytes needing no escape go over in blocks. For a,
    // tab, b: at i = 1 the run "a" and the two characters \t are appended, plain becomes 2, and
    // the last append adds "b".
    size_t plain = 0;
    for (size_t i = 0; i < length; ++i) {
        const char c = bytes[i];
        const char escaped = c == '\\' ? '\\' : c == '\t' ? 't' : c == '\n' ? 'n' : c == '\r' ? 'r' : 0;
        if (escaped == 0) continue;
        out.append(bytes + plain, i - plain);
        out += '\\';
        out += escaped;
        plain = i + 1;
    }
    out.append(bytes + plain, length - plain);
    return true;
}

// bytea's hex input form, its backslash escaped for COPY: \\x0041.
void appendBinary(std::string& out, const unsigned char* bytes, size_t length) {
    static constexpr char kDigits[] = "0123456789abcdef";
    out += "\\\\x";
    const size_t start = out.size();
    // Two digits per byte: 0x41 fills '4', then '1'. A value of no bytes leaves the prefix alone,
    // which is an empty bytea and not NULL.
    out.resize(start + 2 * length);
    char* digits = out.data() + start;
    for (size_t i = 0; i < length; ++i) {
        *digits++ = kDigits[bytes[i] >> 4];
        *digits++ = kDigits[bytes[i] & 0x0f];
    }
}

bool appendValue(std::string& out, const ColumnBuffer& buffer, int32_t row, std::string& scratch) {
    const SQLLEN indicator = buffer.indicator(row);
    // Tested before the element is read, since a NULL has no value there. A text that itself reads
    // \N cannot be mistaken for it: its backslash is doubled.
    if (indicator == SQL_NULL_DATA) {
        out += "\\N";
        return true;
    }
    const int16_t tag = buffer.typeTag();
    if (buffer.isText()) {
        if (buffer.truncated(row)) return false;
        const auto* bytes = static_cast<const char*>(buffer.element(row));
        // The search for the end stops at the element's size, so a value filling its element
        // without a NUL is not read beyond it.
        const size_t length =
            indicator == SQL_NTS ? strnlen(bytes, buffer.elementSize()) : static_cast<size_t>(indicator);
        // Binary values leave before appendText, which would refuse their zero bytes.
        if (isBinaryTag(tag)) {
            appendBinary(out, reinterpret_cast<const unsigned char*>(bytes), length);
            return true;
        }
        return appendText(out, bytes, length);
    }
    if (tag == SQL_TIMESTAMP) {
        SQL_TIMESTAMP_STRUCT stamp;
        std::memcpy(&stamp, buffer.element(row), sizeof stamp);
        return appendFullTimestampText(out, stamp);
    }
    // An empty text is refused too: COPY would take the empty field for an empty string, not for
    // NULL.
    if (fixedValueText(tag, buffer.element(row), scratch) < 0 || scratch.empty()) return false;
    out += scratch;
    return true;
}

}  // namespace

bool copyCarries(const ColumnBuffer& buffer, const ColumnDescription& destination) {
    const int16_t tag = buffer.typeTag();
    if (isBinaryTag(tag)) return odbc::isBinaryType(destination.sqlType);
    return buffer.isText() || hasFixedValueText(tag);
}

bool appendCopyRows(std::string& out, std::span<const ColumnBuffer> buffers, int32_t rows) {
    // The length to return to: a refusal in the third row also takes away the two rows already
    // written, so the caller never sends part of a set.
    const size_t before = out.size();
    std::string scratch;
    for (int32_t row = 0; row < rows; ++row) {
        for (size_t column = 0; column < buffers.size(); ++column) {
            if (column > 0) out += '\t';
            if (!appendValue(out, buffers[column], row, scratch)) {
                out.resize(before);
                return false;
            }
        }
        out += '\n';
    }
    return true;
}

}  // namespace vumo
