/*
 * Turns one field value into the text an SQL statement carries, raising an error when a typed text
 * fails the check of its column type. SqlLiteral is the centre: it takes the type name out of the
 * field's description, finds its class in a constant table and passes the value to that class's
 * check and writer. RestrictionTerm calls SqlLiteral first, so a bad value raises the same error
 * in a restriction. Date literals draw on the pattern functions further down, whose default
 * pattern comes from DetectDatePattern. The functions share no mutable state.
 */
#include "core/records/value_literals.h"

#include "common/framework/shared_procedures.h"
#include "common/helpers/date_time_patterns.h"
#include "common/helpers/sql_text_helpers.h"

#include "ado/date_time_value.h"
#include "ado/value_text.h"
#include "automation/vb_date.h"
#include "automation/vb_text.h"
#include "sqltext/date_time_ranges.h"
#include "zelk/text_values.h"

#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <optional>
#include <stdexcept>
#include <string_view>

namespace tarnwick {
namespace {

// Picks the branch of SqlLiteral. Integer, Unsigned and Number are written alike and differ only
// in the check a typed text must pass.
enum class TypeClass { Text, Binary, DateTime, Integer, Unsigned, Number, Other };

struct TypeClassRow {
    const char* name;
    TypeClass typeClass;
};

// GUIDs are written as quoted text: an unquoted {...} is no SQL value anywhere. Currency is
// checked as a number: "12,50" unchecked would be two values of an INSERT.
constexpr std::array<TypeClassRow, 28> kTypeClasses{{
    {"Char", TypeClass::Text},
    {"VarChar", TypeClass::Text},
    {"LongVarChar", TypeClass::Text},
    {"WChar", TypeClass::Text},
    {"VarWChar", TypeClass::Text},
    {"LongVarWChar", TypeClass::Text},
    {"GUID", TypeClass::Text},
    {"Binary", TypeClass::Binary},
    {"VarBinary", TypeClass::Binary},
    {"LongVarBinary", TypeClass::Binary},
    {"Date", TypeClass::DateTime},
    {"DBDate", TypeClass::DateTime},
    {"DBTime", TypeClass::DateTime},
    {"DBTimeStamp", TypeClass::DateTime},
    {"TinyInt", TypeClass::Integer},
    {"SmallInt", TypeClass::Integer},
    {"Integer", TypeClass::Integer},
    {"BigInt", TypeClass::Integer},
    {"UnsignedTinyInt", TypeClass::Unsigned},
    {"UnsignedSmallInt", TypeClass::Unsigned},
    {"UnsignedInt", TypeClass::Unsigned},
    {"UnsignedBigInt", TypeClass::Unsigned},
    {"Single", TypeClass::Number},
    {"Double", TypeClass::Number},
    {"Decimal", TypeClass::Number},
    {"Numeric", TypeClass::Number},
    {"VarNumeric", TypeClass::Number},
    {"Currency", TypeClass::Number},
}};

// The comparison is exact and respects case: "Integer" is found, "integer" ends as Other.
TypeClass classOfTypeName(std::string_view typeName) {
    for (const TypeClassRow& row : kTypeClasses)
        if (typeName == row.name) return row.typeClass;
    return TypeClass::Other;
}

// SqlLiteral depends on this not returning: it reads *moment right after the test that calls this
// for a missing one.
[[noreturn]] void raiseInvalid(std::string_view what, std::string_view fieldName) {
    RaiseProgramError(1, "Error: Invalid " + std::string(what) + " in " + std::string(fieldName));
}

// The number of a text in the invariant form, nullopt for any other text.
std::optional<double> invariantNumber(std::string_view text) {
    // The text is scanned by hand before stod sees it, because stod alone would accept "inf" and
    // "0x1F" and would read 12 from "12,50".
    const std::string_view body = automation::trimView(text);
    std::size_t i = 0;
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
    // Digits on both sides of the point count together: "5." and ".5" have one each and pass,
    // while "+", "." and a blank text have none.
    if (mantissaDigits == 0) return std::nullopt;
    if (i < body.size() && (body[i] == 'e' || body[i] == 'E')) {
        ++i;
        if (i < body.size() && (body[i] == '+' || body[i] == '-')) ++i;
        if (digits() == 0) return std::nullopt;
    }
    // Anything left over refuses the text: in "12,50" the scan stops at the comma, with i at 2 of
    // 5.
    if (i != body.size()) return std::nullopt;
    try {
        // Overflow ends in the handler: "1e400" makes stod throw, strtod then gives infinity, and
        // IsNumberText accepts that while IsIntegerText does not.
        return std::stod(std::string(body));
    } catch (const std::out_of_range&) {
        // beyond a double: a number all the same, of a magnitude without fraction
        return std::strtod(std::string(body).c_str(), nullptr);
    }
}

// Expects digits that IsHexText has passed, since nothing is escaped here. "0aff" becomes X'0AFF',
// or '\x0AFF'::bytea on PostgreSQL.
std::string binaryLiteral(std::string_view hex, const sqltext::LiteralRules& rules) {
    const std::string digits = automation::UCase(automation::trimView(hex));
    if (rules.kind == sqltext::DbmsKind::PostgreSql) return "'\\x" + digits + "'::bytea";
    return "X'" + digits + "'";
}

// A real number as read, to its last digit: the shortest text that reads back as the same
// number (the grid shows 15 digits, which may be another number).
template <typename Real>
std::string shortestText(Real number) {
    // The shortest form of a double takes at most 24 characters, so to_chars cannot run out of
    // room and its error code is not looked at.
    char text[64];
    const auto end = std::to_chars(text, text + sizeof text, number).ptr;
    return std::string(text, end);
}

// The text of a number as read; none for a value that is no number (a text the user typed).
std::optional<std::string> numberAsRead(const automation::Variant& value) {
    // A Single is narrowed back to float before it is written: as a double, 0.1 would come out as
    // 0.10000000149011612. Strings and Booleans give nullopt, so in the numeric classes their
    // displayed text has to pass the check.
    switch (value.type()) {
    case automation::VarType::Double: return shortestText(value.toDouble());
    case automation::VarType::Single: return shortestText(static_cast<float>(value.toDouble()));
    case automation::VarType::String:
    case automation::VarType::Boolean: return std::nullopt;
    default: return value.isNumberKind() ? std::optional<std::string>(value.toString()) : std::nullopt;
    }
}

using ado::DateShape;
using ado::dateTimeValueOf;

// The shape of a column by the type name of its description.
DateShape shapeOfType(std::string_view typeName) {
    // Only these two types fix the shape; for Date and DBTimeStamp, dateTimeValueOf settles from
    // the moment which parts it has.
    if (typeName == "DBDate") return DateShape::DateOnly;
    if (typeName == "DBTime") return DateShape::TimeOnly;
    return DateShape::ByValue;
}

// The text of the pattern before its first " h", trimmed.
std::string datePartOf(std::string_view pattern) {
    // "mmm dd, yyyy hh:mm:ss" gives "mmm dd, yyyy"; a pattern without an hour field after a blank
    // is kept whole.
    const std::size_t hour = pattern.find(" h");
    return automation::Trim(hour == std::string_view::npos ? pattern : pattern.substr(0, hour));
}

std::string quotedValue(double moment, std::string_view pattern) {
    return zelk::SingleQuoted(FormatDateValue(moment, pattern));
}

// SQL Server and Sybase read a moment of whole seconds in the user's pattern; every other
// moment goes in the toolkit's form, which keeps its fraction.
std::string dateLiteral(double moment, DateShape shape, const sqltext::LiteralRules& rules,
                        std::string_view localePattern) {
    // The parts found here choose the form. On SQL Server and Sybase a moment without a date is
    // written as "hh:mm:ss" whatever localePattern says, and one without a time drops the
    // pattern's time part, so "yyyy-mm-dd hh:mm:ss" shrinks to "yyyy-mm-dd".
    const sqltext::DateTimeValue value = dateTimeValueOf(moment, shape, rules.kind);
    const bool localeForm = rules.kind == sqltext::DbmsKind::SqlServer || rules.kind == sqltext::DbmsKind::Sybase;
    if (!localeForm || value.microsecond != 0) return sqltext::dateTimeLiteral(value, rules);
    if (!value.hasDate) return quotedValue(moment, "hh:mm:ss");
    return quotedValue(moment, value.hasTime ? std::string(localePattern) : datePartOf(localePattern));
}

// Reads the words that DbmsKindOf returns; "OTHERS" and unknown words end as Other. No word stands
// for PostgreSQL, so its rules cannot be chosen this way.
sqltext::DbmsKind dbmsKindOfWord(std::string_view kind) {
    if (kind == "ACCESS") return sqltext::DbmsKind::Access;
    if (kind == "ORA") return sqltext::DbmsKind::Oracle;
    if (kind == "SYBASE") return sqltext::DbmsKind::Sybase;
    if (kind == "SQL") return sqltext::DbmsKind::SqlServer;
    if (kind == "DB2") return sqltext::DbmsKind::Db2;
    return sqltext::DbmsKind::Other;
}

// A text that no literal carries is the program's invalid-value error.
std::string textLiteralOf(std::string_view text, const sqltext::LiteralRules& rules, std::string_view fieldName) {
    try {
        return sqltext::textLiteral(text, rules, fieldName);
    } catch (const sqltext::UnwritableValue& refused) {
        RaiseProgramError(1, refused.what());
    }
}

// The moment of a value: a date as read, or a text read to the microsecond.
std::optional<double> momentOf(const automation::Variant& value) {
    if (value.type() == automation::VarType::Date) return value.toDate();
    return automation::parsePreciseDate(value.toString());
}

}  // namespace

std::string TypeNameOfDescription(std::string_view description) {
    // The last ": " counts, so a field name may hold one itself: "Note: a: VarChar(20)" gives
    // "VarChar". Without any, the description is read from its start.
    const std::size_t colon = description.rfind(": ");
    std::string_view rest = colon == std::string_view::npos ? description : description.substr(colon + 2);
    const std::size_t end = rest.find_first_of("( ");
    return std::string(end == std::string_view::npos ? rest : rest.substr(0, end));
}

std::string DbmsKindOf(std::string_view dbmsName) {
    // The first test that matches wins, so the order decides for a name that two of them would
    // accept.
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
    if (blank == std::string::npos) return {pattern, {}};
    return {pattern.substr(0, blank), pattern.substr(blank + 1)};
}

std::string LocaleDateTimeFormats(const LocaleFormatTexts& formats) {
    std::string date = formats.longDate;
    ReplaceFirstNoCase(date, "MMMM", "MMM");
    // "dddd," has to go before the bare "dddd", which would otherwise take the weekday and leave
    // its comma at the front of the date.
    ReplaceFirstNoCase(date, "dddd,", "");
    ReplaceFirstNoCase(date, "dddd", "");
    date = automation::LCase(automation::Trim(date));
    std::string time = formats.time;
    ReplaceFirstNoCase(time, " tt", "");
    ReplaceFirstNoCase(time, "tt", "");
    time = automation::LCase(automation::Trim(time));
    // The time is in lower case by now, so "HH" counts as two digits too. Without the test, "hh"
    // would grow to "hhh".
    if (time.find("hh") == std::string::npos) ReplaceFirstNoCase(time, "h", "hh");
    return date + " " + time;
}

std::string FormatDateValue(double moment, std::string_view pattern) {
    const std::string chosen = pattern.empty() ? LocaleDateTimeFormats() : std::string(pattern);
    return FormatDatePattern(chosen, moment).value_or(std::string());
}

std::string DbmsDateLiteral(double moment, std::string_view kind, std::string_view localePattern) {
    return dateLiteral(moment, DateShape::ByValue, sqltext::literalRulesOf(dbmsKindOfWord(kind)), localePattern);
}

std::string SqlLiteral(const automation::Variant& value, std::string_view description, std::string_view fieldName,
                       const sqltext::LiteralRules& rules) {
    if (value.isNull() || value.isEmpty()) return "NULL";
    const std::string text = ado::displayText(value);
    // An empty text is written as NULL for every type, text columns included, so the branches
    // below have at least one character to work on.
    if (text.empty()) return "NULL";
    const std::string typeName = TypeNameOfDescription(description);
    // Used by the three numeric classes only. A number as read is written from here with all its
    // digits and skips the check. A typed "12,50" for a Numeric column has no number here, fails
    // IsNumberText and raises.
    const std::optional<std::string> number = numberAsRead(value);
    switch (classOfTypeName(typeName)) {
    case TypeClass::Text: return textLiteralOf(text, rules, fieldName);
    case TypeClass::Binary:
        if (!IsHexText(text)) raiseInvalid("binary value", fieldName);
        return binaryLiteral(text, rules);
    case TypeClass::DateTime: {
        const std::optional<double> moment = momentOf(value);
        if (!moment) raiseInvalid("date", fieldName);
        return dateLiteral(*moment, shapeOfType(typeName), rules, LocaleDateTimeFormats());
    }
    case TypeClass::Integer:
        if (number) return *number;
        if (!IsIntegerText(text)) raiseInvalid("integer", fieldName);
        return text;
    case TypeClass::Unsigned:
        if (number) return *number;
        if (!IsUnsignedText(text)) raiseInvalid("unsigned integer", fieldName);
        return text;
    case TypeClass::Number:
        if (number) return *number;
        if (!IsNumberText(text)) raiseInvalid("number", fieldName);
        return text;
    case TypeClass::Other: return text;
    }
    return text;
}

std::string SqlLiteral(const automation::Variant& value, std::string_view description, std::string_view fieldName,
                       std::string_view dbmsName) {
    return SqlLiteral(value, description, fieldName, sqltext::literalRulesOf(sqltext::dbmsKindOf(dbmsName)));
}

std::string RestrictionTerm(std::string_view name, const automation::Variant& value, std::string_view description,
                            std::string_view fieldName, const sqltext::LiteralRules& rules) {
    // Built first even where the range condition replaces it, because it raises on a value without
    // a moment, and the dereference below relies on that. A null value passes as "NULL" without
    // having a moment, so it must leave before that point.
    const std::string literal = SqlLiteral(value, description, fieldName, rules);
    const std::string typeName = TypeNameOfDescription(description);
    if (!sqltext::comparesDateTimesAsTexts(rules.kind) || classOfTypeName(typeName) != TypeClass::DateTime ||
        literal == "NULL")
        return std::string(name) + "=" + literal;
    // the literal checked the value: it has a moment
    const double moment = *momentOf(value);
    return sqltext::dateTimeCondition(name, dateTimeValueOf(moment, shapeOfType(typeName), rules.kind), rules);
}

bool IsNumberText(std::string_view text) { return invariantNumber(text).has_value(); }

bool IsIntegerText(std::string_view text) {
    const std::optional<double> number = invariantNumber(text);
    // Judges the value and not the spelling: "3.0" and "1.5e1" (15) pass, "3.5" does not. The
    // isfinite test is needed because the floor of infinity equals infinity.
    return number && std::isfinite(*number) && std::floor(*number) == *number;
}

// The first test guards the dereference, as an integer text has a number. "-0" passes, since minus
// zero is not below 0.
bool IsUnsignedText(std::string_view text) { return IsIntegerText(text) && *invariantNumber(text) >= 0; }

bool IsDateText(std::string_view text) { return automation::parseDate(text).has_value(); }

bool IsHexText(std::string_view text) {
    const std::string_view digits = automation::trimView(text);
    // Two digits make one byte, so "ABC" is refused. A blank text has no digits and passes.
    if (digits.size() % 2 != 0) return false;
    for (char c : digits)
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

}  // namespace tarnwick
