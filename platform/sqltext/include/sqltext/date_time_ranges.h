#pragma once
// The texts that SQLite reads as one moment. SQLite keeps a date-time as the text it was
// written as and compares such texts as texts, while its date functions (julianday(),
// datetime()) read them by rules of their own, to the millisecond:
// - "yyyy-mm-dd", then blanks or "T"s, then "hh:mm", "hh:mm:ss" or "hh:mm:ss" with a fraction
//   of any number of digits, rounded to the millisecond (half a millisecond reads as the next);
//   the date alone is its midnight, the time alone a time of the day 2000-01-01; the hour may
//   be 24 and the day up to 31 in any month, both running on into the next day or month;
// - a zone after the time, "+hh:mm" or "-hh:mm" (blanks before and after it allowed), moves
//   the moment by its offset, so that "2024-01-02 10:00:00+05:00" is five in the morning; "Z"
//   and a zero offset leave it where it is;
// - anything else (other separators, one-digit fields, a text with more after it) is no
//   date-time.
// This library reads them so in one place (sqliteMomentOf), and every program part that
// compares or finds a key of a SQLite column reads its texts here. A key finds a stored text
// that is its own text, or that SQLite reads as the key's moment. The condition that says so
// keeps to ranges of texts that the column's index serves: the texts from the millisecond
// before the moment to the millisecond after it, with a blank and with a "T" between date and
// time, each checked by julianday(). The texts of a moment in the plain forms (and in the "T",
// "Z" and zero-zone forms that other programs write, with a fraction of three digits or more)
// lie there; a text of a zone of another offset lies elsewhere and is found by its own text.

#include "sqltext/literals.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace sqltext {

// Whether the server compares date-times as the texts they were written as (SQLite and the
// desktop database kept in it), so that a condition on one must be a range of texts.
bool comparesDateTimesAsTexts(DbmsKind kind);

// A moment as SQLite's date functions read a text: julianday() times 86,400,000, which SQLite
// counts in whole milliseconds.
struct SqliteMoment {
    std::int64_t julianMs = 0;
    bool hasDate = true;  // false for a time alone (of the day 2000-01-01)
    bool hasTime = true;  // false for a date alone
};

// The moment that SQLite 3.40 reads the text as (its zone taken into account), exactly as
// julianday() gives it; none for a text that SQLite reads as no date-time. SQLite also reads a
// number as a Julian day, "now" as the current moment and a date with a "-" before its year:
// such texts are none here, and a key of one compares as its own text.
std::optional<SqliteMoment> sqliteMomentOf(std::string_view text);

// The SQL expression of the same reading of a column: julianday(column) where the text begins
// as a date or a time does, Null for every other text. Sorting by it, then by the column, puts
// the texts in the order of sqliteMomentOf: those read as no date-time first, by their bytes,
// then the moments.
std::string sqliteMomentExpression(std::string_view column);

// The same moment by its fields (its fraction in whole milliseconds); none also for a moment
// outside the years 0 to 9999.
std::optional<DateTimeValue> sqliteDateTimeOf(std::string_view text);

// The texts by which a key finds the rows of its moment: its own text, then the pair of texts
// from (included) to before (excluded) written with a blank between date and time (a time
// alone as the time) and the pair written with a "T" (empty for a time alone), and the text of
// the moment that julianday() checks each row of a pair by. For a key that SQLite reads as no
// date-time only own is set: it finds its own text alone.
struct DateTimeTextRange {
    std::string own;
    std::string from;
    std::string before;
    std::string moment;
    std::string fromT;
    std::string beforeT;
};

// The range of the moment, as the program writes it (dateTimeText) and SQLite reads that text.
DateTimeTextRange dateTimeTextRange(const DateTimeValue& value);

// The range of the moment that SQLite reads the key text as; own alone for a text it reads as
// no date-time.
DateTimeTextRange textRangeOf(std::string_view text);

// Whether the condition of the range (dateTimeRangeCondition of its texts) finds a row that
// holds the text.
bool rangeFinds(const DateTimeTextRange& range, std::string_view text);

// The seven expressions of a condition on a range, in the order in which the condition names
// them: own, from, before, moment, fromT, beforeT and the moment again (each named once, so
// that a statement binds each by a marker of its own).
inline constexpr std::size_t kBoundRangeTexts = 7;
using RangeExpressions = std::array<std::string, kBoundRangeTexts>;

// The condition that column holds a text of the range whose texts are the expressions:
// "(c=own OR c>=from AND c<before AND julianday(c)=julianday(moment) OR c>=fromT AND
// c<beforeT AND julianday(c)=julianday(moment))", each term one that the column's index
// serves. A term whose from or fromT expression is empty is left out.
std::string dateTimeRangeCondition(std::string_view column, const RangeExpressions& bounds);

// The text with each condition of dateTimeRangeCondition whose texts are quoted (as
// dateTimeCondition writes them) cut to the moments that SQLite reads as its moment,
// "c>='moment - 0.5 ms' AND c<'moment + 0.5 ms'": the same rows where the column holds
// moments instead of texts (a recordset's filter, which reads the texts as the column's
// moments and knows neither julianday() nor a group of OR inside AND).
std::string dateTimeRangesAsMoments(std::string_view text);

// The same condition for a statement that binds the range's texts (boundRangeTexts), in
// that order.
std::string boundDateTimeRange(std::string_view column);
std::array<const std::string*, kBoundRangeTexts> boundRangeTexts(const DateTimeTextRange& range);
// The texts point into the range, which must outlive them.
std::array<const std::string*, kBoundRangeTexts> boundRangeTexts(DateTimeTextRange&& range) = delete;

// The condition that column holds a text that SQLite reads as a date-time and that the range of
// its moment does not find (only its own text does): a zone of another offset, two blanks, hour
// 24, a day past its month's end, a "Z" after a fraction of fewer than three digits, a fraction
// that rounds into the next day, a time alone. Such rows are few; a run finds them by one query
// of this condition rather than by a scan in every key's range.
std::string oddDateTimeFormCondition(std::string_view column);

// The function of the desktop database that gives a bound of textRangeOf(value):
// "tw_date_time_range(value, part)", part 0 to 6 in the order of boundRangeTexts; Null for
// a Null value. A value that is no text is the text SQLite gives it.
inline constexpr std::string_view kTextRangeFunction = "tw_date_time_range";
// The condition that column holds a text that reads as the moment that other (a column or
// expression of another table) reads as: a join served by the index of column.
std::string joinedDateTimeRange(std::string_view column, std::string_view other);

}  // namespace sqltext
