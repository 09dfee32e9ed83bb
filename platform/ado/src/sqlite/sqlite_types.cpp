/*
 * Translates between SQLite's loosely typed values and typed ADO fields. On the way out, a field
 * is described from a declared type or from the values themselves, and fittingOf then decides
 * whether a stored value suits the field and what it becomes. valuesFit, valueOf and fittedValue
 * are three readings of that one decision: a test over many values, a conversion that lets an
 * unsuitable value through, and one that reports it. On the way in, storedValueOf turns a program
 * value into one to store. Nothing is kept between calls.
 */
#include "sqlite_types.h"

#include "ado/date_time_value.h"
#include "automation/vb_date.h"
#include "sqltext/literals.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>

namespace ado::sqlite {
namespace {

using automation::Variant;
using automation::VarType;

// Changes ASCII letters only, so the result does not depend on the locale and the bytes of other
// UTF-8 characters stay as they are.
std::string upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c); });
    return text;
}

bool has(const std::string& text, const char* word) { return text.find(word) != std::string::npos; }

// The numbers in parentheses after a type name: "VARCHAR(40)", "NUMERIC(10, 2)": the first
// "(", one or two whole numbers separated by a comma, ")" in the text, blanks allowed between.
// Read by hand: a catalogue of ten thousand tables types every column with it.
std::vector<int> typeArguments(const std::string& declared) {
    auto isBlank = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    // A parenthesis that opens no valid list is passed over and the next one tried: "T(x)(5)"
    // yields 5. A text with no valid list yields an empty vector.
    for (std::size_t open = declared.find('('); open != std::string::npos; open = declared.find('(', open + 1)) {
        std::vector<int> arguments;
        std::size_t at = open + 1;
        bool closed = false;
        while (arguments.size() < 2) {
            while (at < declared.size() && isBlank(declared[at])) ++at;
            const std::size_t digits = at;
            while (at < declared.size() && isDigit(declared[at])) ++at;
            if (at == digits) break;
            // At most nine digits are converted, so std::stoi cannot go out of range however long
            // the number is; the scan above has already moved past all of its digits.
            arguments.push_back(
                std::min(std::stoi(declared.substr(digits, std::min<std::size_t>(at - digits, 9))), 1 << 30));
            while (at < declared.size() && isBlank(declared[at])) ++at;
            if (at < declared.size() && declared[at] == ')') {
                closed = true;
                break;
            }
            // Only the first number may be followed by a comma. In "(1,2,3)" the second comma ends
            // the attempt with closed still false, so the list is dropped whole and not cut to two
            // numbers.
            if (at >= declared.size() || declared[at] != ',' || arguments.size() == 2) break;
            ++at;
        }
        if (closed) return arguments;
    }
    return {};
}

void setText(FieldInfo& field, std::int32_t size) {
    field.type = adVarWChar;
    field.definedSize = size;
}

void setLong(FieldInfo& field, DataType type) {
    field.type = type;
    field.definedSize = kUnboundedTextSize;
    field.attributes |= adFldLong;
}

void setFixed(FieldInfo& field, DataType type) {
    field.type = type;
    field.attributes |= adFldFixed;
}

// LongLong is the one type that counts as whole; a Double does not, even when it holds 2.0.
bool isWhole(const Variant& value) { return value.type() == VarType::LongLong; }

// Expects a value that isWhole accepts; both callers test that first.
bool fitsInt32(const Variant& value) {
    auto number = value.toInt64();
    return number >= std::numeric_limits<std::int32_t>::min() && number <= std::numeric_limits<std::int32_t>::max();
}

}  // namespace

FieldInfo fieldInfoOfDeclared(const std::string& name, const std::string& declaredType, bool nullable) {
    FieldInfo field;
    field.name = name;
    field.attributes = adFldUpdatable | (nullable ? adFldIsNullable | adFldMayBeNull : 0);
    const std::string type = upper(declaredType);
    const auto arguments = typeArguments(type);
    // The words are looked for anywhere in the type name and the first match wins, so the order of
    // the branches matters: BIGINT also contains INT, and LONGTEXT contains TEXT. Moving a branch
    // can change the type that existing columns report.
    if (has(type, "BIGINT") || has(type, "INT8") || has(type, "LONGLONG")) {
        setFixed(field, adBigInt);
    } else if (has(type, "INT")) {
        setFixed(field, adInteger);
    } else if (has(type, "BOOL") || has(type, "BIT") || has(type, "YESNO")) {
        setFixed(field, adBoolean);
    } else if (has(type, "CLOB") || has(type, "MEMO") || has(type, "LONGTEXT") || has(type, "LONGCHAR")) {
        setLong(field, adLongVarWChar);
    } else if (has(type, "CHAR") || has(type, "TEXT") || has(type, "STRING")) {
        setText(field, arguments.empty() ? kUnboundedTextSize : arguments[0]);
    } else if (type.empty() || has(type, "BLOB") || has(type, "BINARY") || has(type, "IMAGE")) {
        // A column declared without a type comes here too; SQLite gives it BLOB affinity, which
        // stores values as they come.
        setLong(field, adLongVarBinary);
    } else if (has(type, "REAL") || has(type, "DOUB") || has(type, "FLOA")) {
        setFixed(field, adDouble);
    } else if (has(type, "DATE") || has(type, "TIME")) {
        setFixed(field, adDBTimeStamp);
    } else if (has(type, "NUMERIC") || has(type, "DECIMAL") || has(type, "MONEY") || has(type, "CURRENCY")) {
        setFixed(field, adNumeric);
        // NUMERIC(10, 2) gives precision 10 and scale 2, plain NUMERIC gives 18 and 0, and
        // NUMERIC(50) is held to 38. The clamps also keep both numbers within their one-byte
        // fields.
        field.precision = static_cast<std::uint8_t>(arguments.empty() ? 18 : std::clamp(arguments[0], 1, 38));
        field.numericScale = static_cast<std::uint8_t>(arguments.size() > 1 ? std::clamp(arguments[1], 0, 38) : 0);
    } else {
        setText(field, kUnboundedTextSize);  // a type name SQLite gives numeric affinity: shown as text
    }
    return field;
}

// The first value that is not null decides the type; if there is none, or it is text, the field
// stays TEXT. Later values of another type do not change it, and valuesFit can tell whether they
// suit the result.
FieldInfo fieldInfoOfValues(const std::string& name, const std::vector<Variant>& values) {
    auto first = std::find_if(values.begin(), values.end(), [](const Variant& v) { return !v.isNull(); });
    FieldInfo field = fieldInfoOfDeclared(name, "TEXT");
    if (first == values.end()) return field;
    switch (first->type()) {
    case VarType::LongLong:
        // One whole number beyond 32 bits makes the field BIGINT: null, 5, 3000000000 does, while
        // null, 5 gives INTEGER. Values that are not whole have no say here.
        field = fieldInfoOfDeclared(
            name, std::all_of(values.begin(), values.end(),
                              [](const Variant& v) { return v.isNull() || !isWhole(v) || fitsInt32(v); })
                      ? "INTEGER"
                      : "BIGINT");
        break;
    case VarType::Double: field = fieldInfoOfDeclared(name, "DOUBLE"); break;
    case VarType::ByteArray: field = fieldInfoOfDeclared(name, "BLOB"); break;
    default: break;
    }
    return field;
}

// A NUMERIC column's value as a decimal: a real number as the 15 significant digits that its
// text shows; one whose text needs an exponent stays a real number.
std::optional<Variant> numericValue(const Variant& stored) {
    if (stored.type() == VarType::LongLong) return Variant(automation::Decimal::fromInteger(stored.toInt64()));
    if (stored.type() == VarType::Double) {
        const double value = stored.toDouble();
        const double magnitude = std::fabs(value);
        // In this range the fixed form has at most 17 significant digits, a few leading zeros, a
        // point and a sign, so it fits the 32 characters below. Outside it the fixed form could be
        // far longer.
        if (magnitude == 0 || (magnitude >= 1e-4 && magnitude < 1e15)) {
            // The shortest text that reads back as the value is its rounding to 15 digits
            // whenever it has no more than 15 (what the column's NUMERIC values mostly hold).
            char text[32];
            const auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed).ptr;
            const std::string_view shortest(text, static_cast<std::size_t>(end - text));
            // Leading zeros are counted too. 12.34 has 4 digits and is parsed as written, while
            // 0.1 + 0.2 prints as 0.30000000000000004, with 18 digits, and goes to fromDouble.
            const auto digits =
                std::count_if(shortest.begin(), shortest.end(), [](char c) { return c >= '0' && c <= '9'; });
            const auto decimal = digits <= 15 ? automation::Decimal::parse(shortest) : std::nullopt;
            return Variant(decimal ? *decimal : automation::Decimal::fromDouble(value));
        }
        auto decimal = automation::Decimal::parse(stored.toString());
        return decimal ? Variant(*decimal) : stored;
    }
    // Text must parse as a decimal; other text, and a byte array, give nothing, which fittingOf
    // turns into a refusal.
    if (!stored.isString()) return std::nullopt;
    auto decimal = automation::Decimal::parse(*stored.stringValue());
    return decimal ? std::optional<Variant>(Variant(*decimal)) : std::nullopt;
}

namespace {

// What a stored value becomes in a field: the stored value as it is, another value, or
// nothing. Keeping "as it is" apart lets a long text or byte array be looked at, and then
// moved where it goes, without a copy.
struct Fitting {
    // This alone tells a refusal from "as it is", since converted is empty in both.
    bool fits = false;
    std::optional<Variant> converted;  // none where the stored value is the field's as it is
};

Fitting refused() { return {}; }
Fitting asStored() { return {true, std::nullopt}; }
Fitting convertedTo(Variant value) { return {true, std::move(value)}; }

Fitting fittingOf(const FieldInfo& field, const Variant& stored) {
    // Null suits every field; whether the field is nullable is not asked here.
    if (stored.isNull()) return asStored();
    switch (field.type) {
    case adInteger:
        // The range is tested before the value is narrowed, so 3000000000 in an INTEGER column is
        // refused and not cut to 32 bits.
        if (isWhole(stored) && fitsInt32(stored)) return convertedTo(Variant(stored.toInt32()));
        return refused();
    case adBigInt: return isWhole(stored) ? asStored() : refused();
    case adBoolean: return isWhole(stored) ? convertedTo(Variant(stored.toInt64() != 0)) : refused();
    case adDouble:
        // A whole number is accepted but not converted, so a double field can hand out a LongLong.
        if (stored.type() == VarType::LongLong || stored.type() == VarType::Double) return asStored();
        return refused();
    case adNumeric: {
        auto decimal = numericValue(stored);
        return decimal ? convertedTo(std::move(*decimal)) : refused();
    }
    case adDBTimeStamp: {
        // Date-times are read from text only; a number in such a column is refused, not taken as a
        // count of days.
        if (!stored.isString()) return refused();
        const auto date = automation::parsePreciseDate(*stored.stringValue());
        return date ? convertedTo(Variant::date(*date)) : refused();
    }
    case adLongVarBinary:
        if (stored.type() == VarType::ByteArray) return asStored();
        // No value is refused for a binary field: what is not yet a byte array is turned into one.
        return convertedTo(Variant(stored.toBytes()));
    case adVarWChar:
    case adLongVarWChar:
        // Bytes are refused where text is expected, while a number becomes its text.
        if (stored.type() == VarType::ByteArray) return refused();
        if (stored.isString()) return asStored();
        return convertedTo(Variant(stored.toString()));
    default:
        if (stored.type() == VarType::ByteArray) return refused();
        return asStored();
    }
}

}  // namespace

bool valuesFit(const FieldInfo& field, const std::vector<Variant>& values) {
    return std::all_of(values.begin(), values.end(),
                       [&](const Variant& value) { return fittingOf(field, value).fits; });
}

// A refused value comes back as it was stored: the text abc in an INTEGER column is returned as
// that text. stored may be moved at the end because converted holds a value of its own.
Variant valueOf(const FieldInfo& field, Variant stored) {
    Fitting fitting = fittingOf(field, stored);
    return fitting.converted ? std::move(*fitting.converted) : std::move(stored);
}

// Differs from valueOf only for a refused value, which gives nothing here, so the caller can tell
// it from a converted one.
std::optional<Variant> fittedValue(const FieldInfo& field, Variant stored) {
    Fitting fitting = fittingOf(field, stored);
    if (!fitting.fits) return std::nullopt;
    return fitting.converted ? std::move(*fitting.converted) : std::move(stored);
}

Variant storedValueOf(const Variant& value) {
    switch (value.type()) {
    case VarType::Empty: return Variant::null();
    // Stored as 1 or 0, which the adBoolean case of fittingOf reads back as true or false.
    case VarType::Boolean: return Variant(std::int64_t{value.toBool() ? 1 : 0});
    case VarType::Date: {
        // The one text form of the program's SQLite date-times, whichever layer writes them.
        return Variant(
            sqltext::dateTimeText(dateTimeValueOf(value.toDate(), DateShape::ByValue, sqltext::DbmsKind::Sqlite)));
    }
    case VarType::Currency:
    // Sent as text. A column of numeric affinity may turn it into a number and a text column keeps
    // it; numericValue reads back either form.
    case VarType::Decimal: return Variant(value.toString());
    default: return value;
    }
}

}  // namespace ado::sqlite
