/*
 * Encodes buffered rows as PostgreSQL binary COPY data. Each buffer's type tag is reduced to a
 * kind, which is matched against the destination column's type before any row is written and later
 * picks the encoder of each value. The encoders rely on that match; what depends on a single
 * value, such as its range or a cut text, is decided while writing. One value that does not fit
 * takes back everything the call appended, so the caller can send the same rows in another form.
 */
#include "copy_binary.h"

#include "bound_value_text.h"
#include "date_time_text.h"
#include "odbc/pg_binary.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <string_view>

namespace vumo {
namespace {

// PostgreSQL's type numbers of the columns the binary form is written for.
using odbc::pg::kBool, odbc::pg::kBytea, odbc::pg::kInt8, odbc::pg::kInt2, odbc::pg::kInt4, odbc::pg::kText,
    odbc::pg::kFloat4, odbc::pg::kFloat8, odbc::pg::kBpchar, odbc::pg::kVarchar, odbc::pg::kTimestamp,
    odbc::pg::kNumeric;

// Integer covers four widths because integerOf widens them all to 64 bits. Single and Double stay
// apart since each is copied bit for bit into a field of its own size.
enum class Kind { Integer, Single, Double, Text, Binary, Timestamp, Other };

Kind kindOf(const ColumnBuffer& buffer) {
    switch (buffer.typeTag()) {
    case -6:
    case 5:
    case 4:
    case -5: return Kind::Integer;
    case 7: return Kind::Single;
    case 6:
    case 8: return Kind::Double;
    case 11: return Kind::Timestamp;
    case -2:
    case -3: return Kind::Binary;
    // Other matches no destination type in carries, so one such column keeps the whole row set out
    // of the binary form.
    default: return buffer.isText() ? Kind::Text : Kind::Other;
    }
}

// Pairs accepted here must have a branch in appendValue. Acceptance is about types only: a text
// may go to numeric, yet a row holding "abc" is still refused later by appendNumeric.
bool carries(Kind kind, uint32_t type) {
    switch (type) {
    case kBool:
    case kInt2:
    case kInt4:
    case kInt8: return kind == Kind::Integer;
    case kFloat4: return kind == Kind::Single;
    case kFloat8: return kind == Kind::Double || kind == Kind::Integer;
    case kNumeric: return kind == Kind::Integer || kind == Kind::Text || kind == Kind::Single || kind == Kind::Double;
    case kText:
    case kVarchar:
    case kBpchar: return kind == Kind::Text;
    case kBytea: return kind == Kind::Binary;
    case kTimestamp: return kind == Kind::Timestamp;
    default: return false;
    }
}

template <typename T>
T elementAs(const ColumnBuffer& buffer, int32_t row) {
    T value;
    // Copying the bytes asks no alignment of the element, which a cast pointer would.
    std::memcpy(&value, buffer.element(row), sizeof value);
    return value;
}

// Network byte order, as every number of the format is written.
template <typename T>
void appendBig(std::string& out, T value) {
    using Unsigned = std::make_unsigned_t<T>;
    // Unsigned, so that shifting a negative number brings in zeros. The bytes are filled from the
    // last to the first whatever the host's own order: 258 as int16_t becomes 01 02.
    auto bits = static_cast<Unsigned>(value);
    char bytes[sizeof(T)];
    for (size_t i = sizeof(T); i-- > 0;) {
        bytes[i] = static_cast<char>(bits & 0xff);
        bits = static_cast<Unsigned>(bits >> 8);
    }
    out.append(bytes, sizeof bytes);
}

void appendField(std::string& out, const void* bytes, size_t length) {
    appendBig(out, static_cast<int32_t>(length));
    out.append(static_cast<const char*>(bytes), length);
}

int64_t integerOf(const ColumnBuffer& buffer, int32_t row) {
    switch (buffer.typeTag()) {
    case -6: return elementAs<signed char>(buffer, row);
    case 5: return elementAs<SQLSMALLINT>(buffer, row);
    case 4: return elementAs<SQLINTEGER>(buffer, row);
    // Called for integer kinds only, so the one tag left here is -5.
    default: return elementAs<SQLBIGINT>(buffer, row);
    }
}

template <typename T>
bool appendInteger(std::string& out, int64_t value) {
    // Checked before narrowing: 40000 for an int16_t column would otherwise wrap to -25536 and be
    // stored without any error.
    if (value < std::numeric_limits<T>::min() || value > std::numeric_limits<T>::max()) return false;
    appendBig(out, static_cast<int32_t>(sizeof(T)));
    appendBig(out, static_cast<T>(value));
    return true;
}

void appendDouble(std::string& out, double value) {
    uint64_t bits;
    // The bit pattern is taken as an integer because appendBig shifts its value, which a double
    // does not allow.
    std::memcpy(&bits, &value, sizeof bits);
    appendBig(out, int32_t{8});
    appendBig(out, bits);
}

bool appendTimestamp(std::string& out, const SQL_TIMESTAMP_STRUCT& stamp) {
    // A fraction finer than the column's microseconds is rounded by the server's reading of
    // its text; such a row goes the text way. A date or time that is none (February 30) has no
    // text either, and is not carried into the days after it.
    if (stamp.fraction % 1000 != 0 || stamp.fraction > 999999999 || !isValidTimestamp(stamp)) return false;
    // The LL factors keep the sum in 64 bits. One day after the epoch at 00:00:01.5 gives 86401
    // seconds; with a fraction of 500000000 nanoseconds the field becomes 86401500000
    // microseconds.
    const int64_t seconds = odbc::pg::daysFromEpoch(stamp.year, stamp.month, stamp.day) * 86400 + stamp.hour * 3600LL +
                            stamp.minute * 60LL + stamp.second;
    appendBig(out, int32_t{8});
    appendBig(out, seconds * 1000000 + stamp.fraction / 1000);
    return true;
}

// numeric's binary form of a plain decimal text ("-12.50", "7"): its digits in groups of four
// (base 10000) around the point, the weight of the first group, the sign and the digits after
// the point as written. None for any other text (an exponent, NaN, blanks).
bool appendNumeric(std::string& out, std::string_view text) {
    // Traced for "-12.50": the parts "12" and "50" are padded to "0012" and "5000", giving the
    // groups 12 and 5000, weight 0, the negative sign and 2 digits after the point, in a field of
    // 12 bytes.
    size_t at = 0;
    bool negative = false;
    if (at < text.size() && (text[at] == '-' || text[at] == '+')) negative = text[at++] == '-';
    const size_t integerStart = at;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
    std::string_view integer = text.substr(integerStart, at - integerStart);
    std::string_view fraction;
    if (at < text.size() && text[at] == '.') {
        const size_t fractionStart = ++at;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
        fraction = text.substr(fractionStart, at - fractionStart);
    }
    // All refusals come before the first append. The text must be used up and hold at least one
    // digit, so "1e5", "." and an empty text fail, while "5." and ".5" pass. The limit on the
    // fraction also keeps its length within the 16-bit field below.
    if (at != text.size() || (integer.empty() && fraction.empty()) || fraction.size() > 1000) return false;
    while (!integer.empty() && integer.front() == '0') integer.remove_prefix(1);
    // The digits padded to whole groups on both sides of the point.
    const size_t integerGroups = (integer.size() + 3) / 4;
    std::string digits(integerGroups * 4 - integer.size(), '0');
    digits += integer;
    digits += fraction;
    // The outer remainder adds nothing when the fraction already fills whole groups.
    digits.append((4 - fraction.size() % 4) % 4, '0');
    std::vector<int16_t> groups;
    for (size_t i = 0; i < digits.size(); i += 4)
        groups.push_back(static_cast<int16_t>((digits[i] - '0') * 1000 + (digits[i + 1] - '0') * 100 +
                                              (digits[i + 2] - '0') * 10 + (digits[i + 3] - '0')));
    // The weight is the power of 10000 that the first group stands for, so each leading zero group
    // dropped lowers it by one. "0.00001234" has no integer group and starts at -1; dropping its
    // first group leaves 1234 with weight -2.
    int weight = static_cast<int>(integerGroups) - 1;
    size_t first = 0;
    while (first < groups.size() && groups[first] == 0) {
        ++first;
        --weight;
    }
    // Zero groups at the end are implied by the weight: "20000" splits into 2 and 0, and is sent
    // as the single group 2 with weight 1.
    size_t last = groups.size();
    while (last > first && groups[last - 1] == 0) --last;
    const auto count = static_cast<int16_t>(last - first);
    // Zero has no groups left, so it gets weight 0 and, below, no negative sign even for "-0.00";
    // its 2 digits after the point are still sent.
    if (count == 0) weight = 0;
    // Four 16-bit header fields make 8 bytes, and each group adds 2.
    appendBig(out, static_cast<int32_t>(8 + 2 * count));
    appendBig(out, count);
    appendBig(out, static_cast<int16_t>(weight));
    appendBig(out, static_cast<uint16_t>(negative && count > 0 ? 0x4000 : 0x0000));
    appendBig(out, static_cast<int16_t>(fraction.size()));
    for (size_t i = first; i < last; ++i) appendBig(out, groups[i]);
    return true;
}

bool appendValue(std::string& out, const ColumnBuffer& buffer, int32_t row, uint32_t type) {
    const SQLLEN indicator = buffer.indicator(row);
    // Tested before the kind, since a NULL has a length of -1 and no bytes, and its element must
    // not be read.
    if (indicator == SQL_NULL_DATA) {
        appendBig(out, int32_t{-1});
        return true;
    }
    switch (kindOf(buffer)) {
    case Kind::Integer: {
        const int64_t value = integerOf(buffer, row);
        switch (type) {
        case kBool:
            appendBig(out, int32_t{1});
            out += static_cast<char>(value != 0 ? 1 : 0);
            return true;
        case kInt2: return appendInteger<int16_t>(out, value);
        case kInt4: return appendInteger<int32_t>(out, value);
        case kInt8: return appendInteger<int64_t>(out, value);
        case kFloat8: appendDouble(out, static_cast<double>(value)); return true;
        // Numeric is the only other type that carries allows for an integer.
        default: return appendNumeric(out, std::to_string(value));
        }
    }
    case Kind::Single:
    case Kind::Double:
        if (type == kNumeric) {
            // The digits the text form sends, for the server to round to the column's scale alike.
            std::string text;
            fixedValueText(buffer.typeTag(), buffer.element(row), text);
            return appendNumeric(out, text);
        }
        if (kindOf(buffer) == Kind::Double) {
            appendDouble(out, elementAs<SQLDOUBLE>(buffer, row));
        } else {
            const auto value = elementAs<SQLREAL>(buffer, row);
            uint32_t bits;
            std::memcpy(&bits, &value, sizeof bits);
            appendBig(out, int32_t{4});
            appendBig(out, bits);
        }
        return true;
    case Kind::Timestamp: return appendTimestamp(out, elementAs<SQL_TIMESTAMP_STRUCT>(buffer, row));
    case Kind::Text:
    case Kind::Binary: {
        // Must precede the use of the indicator: for a value cut short, ODBC may report the full
        // length there, and reading that many bytes would run past the element.
        if (buffer.truncated(row)) return false;
        const auto* bytes = static_cast<const char*>(buffer.element(row));
        const size_t length =
            indicator == SQL_NTS ? strnlen(bytes, buffer.elementSize()) : static_cast<size_t>(indicator);
        if (kindOf(buffer) == Kind::Binary) {
            appendField(out, bytes, length);
            return true;
        }
        // No PostgreSQL text holds a NUL byte.
        if (std::memchr(bytes, 0, length) != nullptr) return false;
        if (type == kNumeric) return appendNumeric(out, std::string_view(bytes, length));
        appendField(out, bytes, length);
        return true;
    }
    case Kind::Other: break;
    }
    return false;
}

}  // namespace

bool binaryCopyCarries(std::span<const ColumnBuffer> buffers, std::span<const uint32_t> types) {
    // The sizes are compared first because the loop indexes types by the buffers' positions.
    if (buffers.size() != types.size() || buffers.empty()) return false;
    for (size_t i = 0; i < buffers.size(); ++i)
        if (!carries(kindOf(buffers[i]), types[i])) return false;
    return true;
}

bool binaryCopyStoresAsText(std::span<const ColumnBuffer> buffers, std::span<const uint32_t> types) {
    return binaryCopyCarries(buffers, types) && std::ranges::find(types, kBool) == types.end();
}

const std::string& binaryCopyHeader() {
    static const std::string header = [] {
        std::string text(odbc::pg::kBinarySignature);
        appendBig(text, int32_t{0});  // flags
        appendBig(text, int32_t{0});  // header extension length
        return text;
    }();
    return header;
}

const std::string& binaryCopyTrailer() {
    // This is -1 as a 16-bit number, standing where the next row's column count would be.
    static const std::string trailer("\xff\xff", 2);
    return trailer;
}

bool appendBinaryCopyRows(std::string& out, std::span<const ColumnBuffer> buffers, int32_t rows,
                          std::span<const uint32_t> types) {
    const size_t before = out.size();
    for (int32_t row = 0; row < rows; ++row) {
        appendBig(out, static_cast<int16_t>(buffers.size()));
        for (size_t column = 0; column < buffers.size(); ++column) {
            if (!appendValue(out, buffers[column], row, types[column])) {
                // Drops the rows already written by this call too, not just the failing one.
                // CopyRoad::encode goes on to append the text form to the same string, which must
                // not follow half a binary row set.
                out.resize(before);
                return false;
            }
        }
    }
    return true;
}

}  // namespace vumo
