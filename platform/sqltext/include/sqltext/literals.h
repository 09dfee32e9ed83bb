#pragma once
// Values written into SQL text as literals, by the rules of the server that reads them: texts
// that read back byte for byte and can never end before their closing quote, and date-time
// values to the microsecond, never rounded to another moment. Also the one text form of a
// date-time that SQLite columns hold.

#include "sqltext/dbms_kind.h"

#include <stdexcept>
#include <string>
#include <string_view>

namespace sqltext {

// How a server reads the literals of a session. MariaDB and MySQL read a backslash inside a
// quoted text as an escape unless the session's sql_mode holds NO_BACKSLASH_ESCAPES; that is
// asked once per connection (sessionModeQuery) and kept here beside the server's kind.
struct LiteralRules {
    DbmsKind kind = DbmsKind::Other;
    bool backslashEscapes = false;
};

// The statement that reads the session's sql_mode on a server whose literals depend on it
// (MariaDB, MySQL); empty for every other kind, which needs no question.
std::string_view sessionModeQuery(DbmsKind kind);
// The rules of a session of that kind whose sql_mode reads sqlMode (its words separated by
// commas, in any case); sqlMode plays no part for the other kinds.
LiteralRules literalRulesOf(DbmsKind kind, std::string_view sqlMode = {});

// A value that no literal of the target can carry, such as a text holding a NUL character,
// which ends the statement text where it stands. The message names the column.
class UnwritableValue : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

// The text can stand between the quotes of a literal: it holds no NUL character.
bool writableAsText(std::string_view text);

// The text between single quotes, each quote inside doubled and, where the session reads
// backslash escapes, each backslash doubled too: the server reads back exactly the text.
// Raises UnwritableValue naming column (or "a value" without one) for a text that is not
// writableAsText.
std::string textLiteral(std::string_view text, const LiteralRules& rules, std::string_view column = {});

// The text that the quoted literal beginning at sql[at] (a single quote) stands for, read by the
// session's rules: two quotes are one, and where backslashes escape, a backslash and the
// character after it are that character ("\n", "\t", "\r", "\0", "\Z" their control
// characters, "\%" and "\_" both characters, as MariaDB reads them). end is one past the
// closing quote, or the end of sql for a literal that is never closed.
struct LiteralText {
    std::string text;
    std::size_t end = 0;
    bool closed = false;
};
LiteralText readTextLiteral(std::string_view sql, std::size_t at, const LiteralRules& rules);

// A moment as a statement writes it: a date, a time of day or both, to the microsecond.
struct DateTimeValue {
    int year = 1899;
    int month = 12;
    int day = 30;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int microsecond = 0;  // 0 to 999,999
    bool hasDate = true;
    bool hasTime = true;
};

// The fraction of a second as a text writes it: "" for none, "." and three digits for whole
// milliseconds, "." and six digits otherwise.
std::string fractionText(int microsecond);

// "yyyy-mm-dd", "hh:mm:ss" with fractionText, or both joined by one blank: the form SQLite's
// own date functions give, and the one form in which the program writes a date-time into SQLite,
// so that equal moments are equal texts. A value without its time is the date alone.
std::string dateTimeText(const DateTimeValue& value);
// A date-time or time of day in text whose fraction of a second is written with more or fewer
// digits (a driver's "10:30:00.5", another program's "2024-02-29 10:30:00.000") in the form of
// dateTimeText; any other text, and a fraction finer than a microsecond, as it is.
std::string canonicalDateTimeText(std::string_view text);

// The literal of the moment for the server: Oracle TO_DATE (TO_TIMESTAMP for a fraction) with
// its mask, DB2's "yyyy-mm-dd-hh.mm.ss" and "hh.mm.ss" forms, and dateTimeText between quotes
// for every other server. The fraction is kept wherever the value has one.
std::string dateTimeLiteral(const DateTimeValue& value, const LiteralRules& rules);

// The condition that a date-time column (column, as the statement names it) holds the moment.
// SQLite, and the desktop database kept in it, compare date-times as the texts they were written
// as, and other programs write one moment in other forms ("23:59:59.5", "23:59:59.500000",
// "1999-12-31T23:59:59.5"): there the condition is the range of the texts that read as the
// moment (dateTimeRangeCondition of sqltext/date_time_ranges.h, its bounds quoted), which the
// column's index serves. Every other server compares moments: "c=" and dateTimeLiteral.
std::string dateTimeCondition(std::string_view column, const DateTimeValue& value, const LiteralRules& rules);

}  // namespace sqltext
