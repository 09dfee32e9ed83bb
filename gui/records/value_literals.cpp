/*
 * Turns the text a user typed for a field into an SQL literal that suits the field's type and the
 * database. SqlLiteral reads the type name out of the field description, looks up its class and
 * then quotes, checks or formats the text; a value that fails its check raises an error naming the
 * field. Dates take a longer path: they are parsed to a day number, the database name is reduced
 * to a kind, and the kind selects the pattern. The checks can also be called alone and then answer
 * true or false.
 */
#include "records/value_literals.h"

#include "common/framework/shared_procedures.h"
#include "common/helpers/date_time_patterns.h"
#include "common/helpers/sql_text_helpers.h"

#include "automation/vb_date.h"
#include "automation/vb_text.h"
#include "zelk/text_values.h"

#include <array>
#include <cctype>
#include <cmath>
#include <optional>
#include <stdexcept>
#include <string_view>

namespace tarnwick {
namespace {

// The class decides both the check and the spelling of a literal. Integer, Unsigned and Number
// differ only in the check; Other has none.
enum class TypeClass { Text, Binary, DateTime, Integer, Unsigned, Number, Other };

// The array length below must equal the number of rows: a spare row would have a null name, which
// the comparison in classOfTypeName cannot take.
struct TypeClassRow {
    const char* name;
    TypeClass typeClass;
};

// GUIDs are written as quoted text: an unquoted {...} is no SQL value anywhere. Currency is
// checked as a number: "12,50" unchecked would be two values of an INSERT.
constexpr std::array<TypeClassRow, 28> kTypeClasses{{
    {"Char", TypeClass::Text},           {"VarChar", TypeClass::Text},
    {"LongVarChar", TypeClass::Text},    {"WChar", TypeClass::Text},
    {"VarWChar", TypeClass::Text},       {"LongVarWChar", TypeClass::Text},
    {"GUID", TypeClass::Text},           {"Binary", TypeClass::Binary},
    {"VarBinary", TypeClass::Binary},    {"LongVarBinary", TypeClass::Binary},
    {"Date", TypeClass::DateTime},       {"DBDate", TypeClass::DateTime},
    {"DBTime", TypeClass::DateTime},     {"DBTimeStamp", TypeClass::DateTime},
    {"TinyInt", TypeClass::Integer},     {"SmallInt", TypeClass::Integer},
    {"Integer", TypeClass::Integer},     {"BigInt", TypeClass::Integer},
    {"UnsignedTinyInt", TypeClass::Unsigned}, {"UnsignedSmallInt", TypeClass::Unsigned},
    {"UnsignedInt", TypeClass::Unsigned},     {"UnsignedBigInt", TypeClass::Unsigned},
    {"Single", TypeClass::Number},       {"Double", TypeClass::Number},
    {"Decimal", TypeClass::Number},      {"Numeric", TypeClass::Number},
    {"VarNumeric", TypeClass::Number},   {"Currency", TypeClass::Number},
}};

// Names must match exactly, letter case included; one that is not in the table, such as Boolean,
// becomes Other.
TypeClass classOfTypeName(std::string_view typeName) {
    for (const TypeClassRow& row : kTypeClasses)
        if (typeName == row.name) return row.typeClass;
    return TypeClass::Other;
}

// Being noreturn, it lets SqlLiteral use the checked value straight after the call.
[[noreturn]] void raiseInvalid(std::string_view what, std::string_view fieldName) {
    RaiseProgramError(1, "Error: Invalid " + std::string(what) + " in " + std::string(fieldName));
}

// The number of a text in the invariant form, nullopt for any other text.
std::optional<double> invariantNumber(std::string_view text) {
    const std::string_view body = automation::trimView(text);
    std::size_t i = 0;
    // Moves the shared position past a run of digits and returns how many there were, so each
    // caller can tell an empty run from a real one.
    auto digits = [&] {
        const std::size_t start = i;
        while (i < body.size() && std::isdigit(static_cast<unsigned char>(body[i]))) ++i;
        return i - start;
    };
    if (i < body.size() && (body[i] == '+' || body[i] == '-')) ++i;
    std::size_t mantissaDigits = digits();
    if (i < body.size() && body[i] == '.') {
        ++i;
        mantissaDigits += digits();
    }
    // Counts digits on both sides of the point together: "1." has one and ".5" has one, but "."
    // and "-" have none.
    if (mantissaDigits == 0) return std::nullopt;
    if (i < body.size() && (body[i] == 'e' || body[i] == 'E')) {
        ++i;
        if (i < body.size() && (body[i] == '+' || body[i] == '-')) ++i;
        if (digits() == 0) return std::nullopt;
    }
    // The whole text must be used up. In "2,5" the scan stops at the comma, position 1 of 3, and
    // the text is refused.
    if (i != body.size()) return std::nullopt;
    try {
        // std::stod alone would accept "12abc" or "0x10" by its leading part, so it is called only
        // once the form is known. 1e999 makes it throw, and strtod then gives infinity.
        return std::stod(std::string(body));
    } catch (const std::out_of_range&) {
        // beyond a double: a number all the same, of a magnitude without fraction
        return std::strtod(std::string(body).c_str(), nullptr);
    }
}

// The caller has already checked the digits with IsHexText. They are trimmed and upper-cased, so
// 00ff41 becomes X'00FF41', or '\x00FF41'::bytea when the name contains POSTGRES in any case.
std::string binaryLiteral(std::string_view hex, std::string_view dbmsName) {
    const std::string digits = automation::UCase(automation::trimView(hex));
    if (automation::InStr(dbmsName, "POSTGRES", automation::CompareMethod::Text) != 0)
        return "'\\x" + digits + "'::bytea";
    return "X'" + digits + "'";
}

// The text of the pattern before its first " h", trimmed.
std::string datePartOf(std::string_view pattern) {
    // Relies on the date standing before a lower-case hour, as LocaleDateTimeFormats builds it:
    // "mmm dd, yyyy hh:mm:ss" gives "mmm dd, yyyy".
    const std::size_t hour = pattern.find(" h");
    return automation::Trim(hour == std::string_view::npos ? pattern : pattern.substr(0, hour));
}

std::string quotedValue(double moment, std::string_view pattern) {
    return zelk::SingleQuoted(FormatDateValue(moment, pattern));
}

}  // namespace

std::string TypeNameOfDescription(std::string_view description) {
    const std::size_t colon = description.rfind(": ");
    // Without a colon the description itself is taken as the type. The name ends at a length or a
    // blank: "VarChar(20) NULLABLE" gives "VarChar".
    std::string_view rest = colon == std::string_view::npos ? description : description.substr(colon + 2);
    const std::size_t end = rest.find_first_of("( ");
    return std::string(end == std::string_view::npos ? rest : rest.substr(0, end));
}

std::string DbmsKindOf(std::string_view dbmsName) {
    // The order counts, since the first test that matches decides: Sybase is asked before SQL
    // Server, so "Sybase SQL Server" gives SYBASE.
    if (DbmsIsAccess(dbmsName)) return "ACCESS";
    if (DbmsIsOracle(dbmsName)) return "ORA";
    if (DbmsIsSybase(dbmsName)) return "SYBASE";
    if (DbmsIsSqlServer(dbmsName)) return "SQL";
    if (DbmsIsDb2(dbmsName)) return "DB2";
    return "OTHERS";
}

LocaleFormatTexts SystemLocaleFormats() {
    const std::string pattern = DetectDatePattern();
    const std::size_t blank = pattern.find(' ');
    // A pattern without a blank is taken as a date with no time part.
    if (blank == std::string::npos) return {pattern, {}};
    return {pattern.substr(0, blank), pattern.substr(blank + 1)};
}

std::string LocaleDateTimeFormats(const LocaleFormatTexts& formats) {
    std::string date = formats.longDate;
    ReplaceFirstNoCase(date, "MMMM", "MMM");
    // "dddd," is tried before "dddd"; the other way round the comma would stay behind.
    ReplaceFirstNoCase(date, "dddd,", "");
    ReplaceFirstNoCase(date, "dddd", "");
    date = automation::LCase(automation::Trim(date));
    std::string time = formats.time;
    ReplaceFirstNoCase(time, " tt", "");
    ReplaceFirstNoCase(time, "tt", "");
    time = automation::LCase(automation::Trim(time));
    // Only a lone h is doubled; without the test "hh" would grow to "hhh". The lower-casing before
    // it has already turned HH into hh.
    if (time.find("hh") == std::string::npos) ReplaceFirstNoCase(time, "h", "hh");
    return date + " " + time;
}

std::string FormatDateValue(double moment, std::string_view pattern) {
    const std::string chosen = pattern.empty() ? LocaleDateTimeFormats() : std::string(pattern);
    // A pattern that cannot be applied gives an empty text, not an error.
    return FormatDatePattern(chosen, moment).value_or(std::string());
}

std::string DbmsDateLiteral(double moment, std::string_view kind, std::string_view localePattern) {
    const bool dateOnly = automation::isDateOnly(moment);
    // Zero, midnight of 30 December 1899, counts as a date, so a value is never treated as both.
    const bool timeOnly = !dateOnly && automation::isTimeOnly(moment);
    // Oracle gets the full form for every value, so a time alone carries the day 1899-12-30. The
    // minutes are mm in the pattern used here but MI in Oracle's own mask.
    if (kind == "ORA")
        return "TO_DATE(" + quotedValue(moment, "yyyy-mm-dd hh:mm:ss") + ", 'YYYY-MM-DD HH24:MI:SS')";
    if (kind == "DB2") {
        if (dateOnly) return quotedValue(moment, "yyyy-mm-dd");
        return quotedValue(moment, timeOnly ? "hh.mm.ss" : "yyyy-mm-dd-hh.mm.ss");
    }
    // Stands before the ACCESS and SQL Server branches, so a time alone looks the same for both.
    if (timeOnly) return quotedValue(moment, "hh:mm:ss");
    if (kind == "ACCESS") return quotedValue(moment, "yyyy-mm-dd hh:mm:ss");
    if (kind == "SQL" || kind == "SYBASE")
        return quotedValue(moment, dateOnly ? datePartOf(localePattern) : std::string(localePattern));
    return quotedValue(moment, dateOnly ? "yyyy-mm-dd" : "yyyy-mm-dd hh:mm:ss");
}

std::string SqlLiteral(const automation::Variant& value, std::string_view description, std::string_view fieldName,
                       std::string_view dbmsName) {
    if (value.isNull() || value.isEmpty()) return "NULL";
    const std::string text = value.toString();
    // An empty text is NULL whatever the type, so the checks below do not see one; a text of
    // blanks does reach them.
    if (text.empty()) return "NULL";
    switch (classOfTypeName(TypeNameOfDescription(description))) {
    case TypeClass::Text: return zelk::TextLiteral(text);
    case TypeClass::Binary:
        if (!IsHexText(text)) raiseInvalid("binary value", fieldName);
        return binaryLiteral(text, dbmsName);
    case TypeClass::DateTime: {
        const std::optional<double> moment = automation::parseDate(text);
        if (!moment) raiseInvalid("date", fieldName);
        return DbmsDateLiteral(*moment, DbmsKindOf(dbmsName));
    }
    case TypeClass::Integer:
        if (!IsIntegerText(text)) raiseInvalid("integer", fieldName);
        // The text goes out as typed, not rebuilt from the double, so 1e3 stays 1e3 and long
        // integers keep all their digits.
        return text;
    case TypeClass::Unsigned:
        if (!IsUnsignedText(text)) raiseInvalid("unsigned integer", fieldName);
        return text;
    case TypeClass::Number:
        if (!IsNumberText(text)) raiseInvalid("number", fieldName);
        return text;
    case TypeClass::Other: return text;
    }
    return text;
}

bool IsNumberText(std::string_view text) { return invariantNumber(text).has_value(); }

bool IsIntegerText(std::string_view text) {
    const std::optional<double> number = invariantNumber(text);
    // Infinity equals its own floor, so only isfinite turns 1e999 away.
    return number && std::isfinite(*number) && std::floor(*number) == *number;
}

// The number is read a second time only after IsIntegerText has accepted the text, so the optional
// holds a value.
bool IsUnsignedText(std::string_view text) { return IsIntegerText(text) && *invariantNumber(text) >= 0; }

bool IsDateText(std::string_view text) { return automation::parseDate(text).has_value(); }

bool IsHexText(std::string_view text) {
    const std::string_view digits = automation::trimView(text);
    // Two digits make one byte, so an odd count cannot be a whole value.
    if (digits.size() % 2 != 0) return false;
    for (char c : digits)
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

}  // namespace tarnwick
