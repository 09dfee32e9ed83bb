#pragma once
// The texts that SQLite reads as one moment. SQLite keeps a date-time as the text it was
// written as and compares such texts as texts, while its date functions (julianday(),
// datetime()) read them by rules of their own:
// - "yyyy-mm-dd", then blanks or "T"s, then "hh:mm", "hh:mm:ss" or "hh:mm:ss" with a fraction
//   of any number of digits; the date alone is its midnight, the time alone a time of day;
// - a zone after the time, "+hh:mm" or "-hh:mm" (blanks before and after it allowed), moves
//   the moment by its offset, so that "2024-01-02 10:00:00+05:00" is five in the morning; "Z"
//   and a zero offset leave it where it is;
// - anything else (other separators, one-digit fields, a text with more after it) is no
//   date-time.
// Other programs write one moment in many of these forms ("10:00:01.5", "10:00:01.500000",
// "2024-01-02T10:00:01.5"). A condition that a date-time column holds a moment is therefore a
// range of texts, not an equality: the texts from the moment's shortest text up to the text
// half a microsecond later, written with a blank and with a "T" between date and time, less
// the texts whose zone makes them another moment. Its two ranges are served by the column's
// index.

#include "sqltext/literals.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace sqltext {

// Whether the server compares date-times as the texts they were written as (SQLite and the
// desktop database kept in it), so that a condition on one must be a range of texts.
bool comparesDateTimesAsTexts(DbmsKind kind);

// The texts that read as one moment, each pair from (included) to before (excluded): written
// with a blank between date and time (a midnight also as its date alone, a time alone as the
// time), and with a "T" between them (an empty pair, holding no text, for a time alone).
struct DateTimeTextRange {
    std::string from;
    std::string before;
    std::string fromT;
    std::string beforeT;
};

// The range of the moment. Its shortest texts leave out a fraction's trailing zeros, the
// seconds when they and the fraction are zero, and a midnight's time; a seventh digit of
// the fraction of 5 or more reads as the next microsecond, one below it as this one.
DateTimeTextRange dateTimeTextRange(const DateTimeValue& value);

// The moment that SQLite reads the text as, to the microsecond (its zone taken into account;
// a time alone keeps no date); none for a text that SQLite reads as no date-time. SQLite
// also reads a number as a Julian day and "now" as the current moment: such texts are none
// here, a key of one compares as its text.
std::optional<DateTimeValue> sqliteDateTimeOf(std::string_view text);

// The range of the moment that SQLite reads the text as; for a text it reads as no date-time,
// the range of that text alone (up to the text followed by the character 1: only texts that go
// on after it with a NUL character lie between, which no key holds), so that such a key finds
// what an equality finds.
DateTimeTextRange textRangeOf(std::string_view text);

// The condition that column holds a text of the range whose bounds are the four expressions
// (in the order of DateTimeTextRange): "(c>=f AND c<b OR c>=fT AND c<bT) AND (zone test)",
// the zone test leaving out the date-times with a zone offset other than zero (a text SQLite
// reads as no date-time stays, whatever it holds). Without fromT (for a
// range without "T" texts) the second pair is left out.
std::string dateTimeRangeCondition(std::string_view column, const DateTimeTextRange& bounds);

// The text with each condition of dateTimeRangeCondition whose bounds are quoted texts (as
// dateTimeCondition writes them) cut to its first pair, "c>='f' AND c<'b'": the same rows where
// the column holds moments instead of texts (a recordset's filter, which reads the texts as the
// column's moments and knows neither GLOB nor a group of OR inside AND).
std::string dateTimeRangesAsMoments(std::string_view text);

// The same condition for a statement that binds the range's four texts (boundRangeTexts), in
// that order.
std::string boundDateTimeRange(std::string_view column);
inline constexpr std::size_t kBoundRangeTexts = 4;
std::array<const std::string*, kBoundRangeTexts> boundRangeTexts(const DateTimeTextRange& range);
// The texts point into the range, which must outlive them.
std::array<const std::string*, kBoundRangeTexts> boundRangeTexts(DateTimeTextRange&& range) = delete;

// The function of the desktop database that gives a bound of textRangeOf(value):
// "tw_date_time_range(value, part)", part 0 to 3 in the order of DateTimeTextRange; Null for
// a Null value. A value that is no text is the text SQLite gives it.
inline constexpr std::string_view kTextRangeFunction = "tw_date_time_range";
// The condition that column holds a text that reads as the moment that other (a column or
// expression of another table) reads as: a join served by the index of column.
std::string joinedDateTimeRange(std::string_view column, std::string_view other);

}  // namespace sqltext
