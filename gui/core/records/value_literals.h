#pragma once
// The SQL literal of one value of the record editor: NULL, a quoted text, a hexadecimal binary
// literal, a date literal in the form the alias's database expects, or a checked number. The
// value is either the text the user typed into the field grid, written as typed, or the value
// as it was read, written whole (a moment to the microsecond, a real number to its last
// digit). The type name inside the field's description decides; the field's name never does.
// Texts and dates follow the rules of the session that will read them (sqltext::LiteralRules).

#include "automation/variant.h"
#include "sqltext/literals.h"

#include <string>
#include <string_view>

namespace tarnwick {

// The invalid-value error: number 0x80040101, source "ZELK", and "Error: Invalid date in ",
// "Error: Invalid integer in ", ... followed by the field name; a text holding a NUL, which no
// statement carries, gives "Error: Invalid text in " and the field name with the reason.
std::string SqlLiteral(const automation::Variant& value, std::string_view description, std::string_view fieldName,
                       const sqltext::LiteralRules& rules);
// For a DBMS name, by the rules of its kind with the server's default sql_mode.
std::string SqlLiteral(const automation::Variant& value, std::string_view description, std::string_view fieldName,
                       std::string_view dbmsName);

// The restriction of a field (name, as the statement writes it) to the value: "name=literal",
// and on SQLite, which keeps a date-time as the text it was written as, for a date-time the
// range of the texts that read as its moment (sqltext::dateTimeCondition), whatever digits of a
// second another program wrote and a midnight written as its date alone among them.
std::string RestrictionTerm(std::string_view name, const automation::Variant& value, std::string_view description,
                            std::string_view fieldName, const sqltext::LiteralRules& rules);

// The type name of a field description ("Qty: Integer NULLABLE" gives "Integer").
std::string TypeNameOfDescription(std::string_view description);

// "ACCESS", "ORA", "SYBASE", "SQL", "DB2" or "OTHERS" for a DBMS name.
std::string DbmsKindOf(std::string_view dbmsName);

// The user's long date and time formats, in Windows' pattern letters.
struct LocaleFormatTexts {
    std::string longDate;
    std::string time;
};
// The program writes dates in ISO 8601 whatever the locale says: the two halves of
// DetectDatePattern ("yyyy-MM-dd", "hh:mm:ss").
LocaleFormatTexts SystemLocaleFormats();

// The lower-case pattern "date part, blank, time part" whose hour is always two digits on the
// 24-hour clock ("dddd, MMMM dd, yyyy" and "h:mm:ss tt" give "mmm dd, yyyy hh:mm:ss").
std::string LocaleDateTimeFormats(const LocaleFormatTexts& formats = SystemLocaleFormats());

// The moment written by a pattern of lower-case letters as the literals use them: yyyy, yy,
// mmm (month abbreviation), mm (month, or minute after an hour field), dd, d, hh, ss. An
// empty pattern is LocaleDateTimeFormats().
std::string FormatDateValue(double moment, std::string_view pattern);

// The date literal of a moment for a DBMS kind, to the microsecond (sqltext::dateTimeLiteral).
// Oracle gets TO_DATE (TO_TIMESTAMP with a fraction) with the full mask for every moment; a
// SQLite file ("ACCESS") gets the one text SQLite's date-times are kept in, whose time is
// written at midnight too; the others a midnight value as its date alone. "SQL" and "SYBASE"
// follow localePattern for a moment of whole seconds.
std::string DbmsDateLiteral(double moment, std::string_view kind,
                            std::string_view localePattern = LocaleDateTimeFormats());

// The value checks. Numbers are read in their invariant form only: an optional sign, digits
// with at most one ".", an optional exponent, blanks around; never a thousands separator or a
// decimal comma, which would shift the values of a statement. They never raise.
bool IsNumberText(std::string_view text);
bool IsIntegerText(std::string_view text);   // a number without a fractional part
bool IsUnsignedText(std::string_view text);  // an integer that is not negative
bool IsDateText(std::string_view text);      // a date, a time or both
// An even number of hexadecimal digits (as the grids show binary values).
bool IsHexText(std::string_view text);

}  // namespace tarnwick
