/*
 * Turns field values into the text of a persisted XML rowset and back. Reading goes by the field's
 * type: valueFromXmlText picks a parser, and number types pass through numberValue, which holds
 * the range and result kind of each whole-number type. Writing goes by the kind the value itself
 * has, and the field only settles the form of a date. A text that does not fit its type yields
 * nullopt rather than an error, so a caller can tell it from NULL, which is a Variant of its own.
 */
#include "xml_value_text.h"

#include "field_value.h"

#include "automation/engine_error.h"

#include "automation/vb_date.h"
#include "automation/vb_number.h"
#include "automation/vb_text.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>

namespace ado {

using automation::Decimal;
using automation::Variant;
using automation::VarType;

namespace {

// The integer parse comes first because it is exact over all 64 bits, where a double would round
// 9223372036854775807. "5.000000" stops it at the point, so the general parser reads 5.0, which
// has no fraction and becomes 5; "5.5" gives nullopt. The 9.2e18 bound stays just below 2^63,
// beyond which the cast would be undefined.
std::optional<std::int64_t> wholeNumber(std::string_view text) {
    std::int64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error == std::errc() && end == text.data() + text.size()) return value;
    auto number = automation::parseNumber(text);  // "5.000000", " 5 "
    if (number && *number == std::trunc(*number) && std::fabs(*number) < 9.2e18)
        return static_cast<std::int64_t>(*number);
    return std::nullopt;
}

// The range is checked on the 64-bit value before it is narrowed: "200" for adTinyInt is above 127
// and gives nullopt.
std::optional<Variant> wholeInRange(std::string_view text, std::int64_t low, std::int64_t high, VarType kind) {
    auto value = wholeNumber(text);
    if (!value || *value < low || *value > high) return std::nullopt;
    return Variant(*value).convertTo(kind);
}

std::optional<double> realNumber(std::string_view text) {
    double value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error == std::errc() && end == text.data() + text.size()) return value;
    return automation::parseNumber(text);
}

// Decimal goes first to keep every digit; only a text it does not take goes through a double,
// which holds about 15 to 17 significant digits.
std::optional<Decimal> exactNumber(std::string_view text) {
    if (auto exact = Decimal::parse(text)) return exact;
    if (auto approximate = automation::parseNumber(text)) return Decimal::fromDouble(*approximate);
    return std::nullopt;
}

std::optional<Variant> booleanValue(std::string_view text) {
    if (automation::equalsNoCase(text, "true") || text == "1" || text == "-1") return Variant(true);
    if (automation::equalsNoCase(text, "false") || text == "0") return Variant(false);
    return std::nullopt;
}

// Without a precision, to_chars writes the fewest digits that read back as the same T. T must stay
// float for a Single: 0.1f gives "0.1", but widened to double it would give "0.10000000149011612".
template <typename T>
void appendShortest(std::string& out, T value) {
    char text[64];
    auto end = std::to_chars(text, text + sizeof text, value).ptr;
    out.append(text, end);
}

std::optional<Variant> numberValue(DataType type, std::string_view text) {
    switch (type) {
    case adTinyInt: return wholeInRange(text, -128, 127, VarType::Integer);
    case adSmallInt: return wholeInRange(text, -32768, 32767, VarType::Integer);
    case adUnsignedTinyInt: return wholeInRange(text, 0, 255, VarType::Byte);
    case adUnsignedSmallInt: return wholeInRange(text, 0, 65535, VarType::Long);
    case adInteger: return wholeInRange(text, INT32_MIN, INT32_MAX, VarType::Long);
    case adUnsignedInt: return wholeInRange(text, 0, 4294967295LL, VarType::LongLong);
    case adBigInt: return wholeInRange(text, INT64_MIN, INT64_MAX, VarType::LongLong);
    case adSingle: {
        auto value = realNumber(text);
        // Checked while still a double, as narrowing a value beyond float's range is undefined:
        // "1e39" gives nullopt.
        if (!value || std::fabs(*value) > std::numeric_limits<float>::max()) return std::nullopt;
        return Variant(static_cast<float>(*value));
    }
    case adDouble: {
        auto value = realNumber(text);
        return value ? std::optional<Variant>(Variant(*value)) : std::nullopt;
    }
    case adCurrency: {
        // Read as a Decimal rather than a double, so that the fraction is not rounded in binary
        // before the conversion to currency.
        auto value = exactNumber(text);
        return value ? std::optional<Variant>(Variant(Variant(*value).toCurrency())) : std::nullopt;
    }
    default: {  // decimal, numeric, varnumeric, unsigned big integer
        auto value = exactNumber(text);
        if (!value || (type == adUnsignedBigInt && value->isNegative())) return std::nullopt;
        return Variant(*value);
    }
    }
}

}  // namespace

std::optional<Variant> valueFromXmlText(const FieldInfo& field, std::string_view text) {
    DataType type = field.type;
    // Must come before the test for an empty text: in these fields an empty text is a value, in
    // the others it means NULL.
    if (isTextType(type) || type == adGUID) return Variant(std::string(text));
    if (text.empty()) return Variant::null();
    try {
        if (isBinaryType(type)) {
            auto bytes = bytesFromHex(text);
            return bytes ? std::optional<Variant>(Variant(std::move(*bytes))) : std::nullopt;
        }
        if (type == adBoolean) return booleanValue(text);
        if (isDateType(type)) {
            auto date = automation::parsePreciseDate(text);
            return date ? std::optional<Variant>(Variant::date(*date)) : std::nullopt;
        }
        if (isNumberType(type)) return numberValue(type, text);
    } catch (const automation::EngineError&) {
        return std::nullopt;  // a number beyond the range of its kind
    }
    // Reached by types that none of the tests above claims; their text is handed on unchanged.
    return Variant(std::string(text));
}

std::string xmlValueText(const FieldInfo& field, const Variant& value) {
    std::string out;
    switch (value.type()) {
    case VarType::String: return *value.stringValue();
    case VarType::ByteArray: return hexText(*value.bytesValue());
    case VarType::Boolean: return value.toBool() ? "True" : "False";
    case VarType::Single: appendShortest(out, value.toSingle()); return out;
    case VarType::Double: appendShortest(out, value.toDouble()); return out;
    case VarType::Date: {
        // A Variant has one date kind for dates, times and timestamps, so only the field's type
        // tells which part to write; an adDBDate field drops the time of day.
        double date = value.toDate();
        if (field.type == adDBDate) return automation::isoDateText(date);
        if (field.type == adDBTime) return automation::isoTimeText(date);
        return automation::isoDateTimeText(date);
    }
    default: return value.toString();
    }
}

}  // namespace ado
