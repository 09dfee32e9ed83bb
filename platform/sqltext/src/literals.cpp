/*
 * Writes text and date-time values as SQL literals and reads text literals back. literalRulesOf
 * settles the DBMS kind and whether backslashes escape, using the sql_mode that sessionModeQuery
 * asks for, and the literal functions take these rules from the caller. textLiteral and
 * readTextLiteral must be given the same rules, or text with backslashes changes on the way
 * through. Date-time literals are put together from date, time and fraction texts, in a form
 * chosen by the kind.
 */
#include "sqltext/literals.h"

#include "ascii_case.h"
#include "date_time_fields.h"
#include "sqltext/date_time_ranges.h"

#include <algorithm>
#include <cstdio>
#include <initializer_list>

namespace sqltext {
namespace {

bool readsSqlMode(DbmsKind kind) { return kind == DbmsKind::MariaDb || kind == DbmsKind::MySql; }

// The mode's words are separated by commas; a word is compared without regard to case.
bool holdsModeWord(std::string_view sqlMode, std::string_view word) {
    std::size_t start = 0;
    // With <= an empty mode, or an empty item after a last comma, is still examined once; start
    // then passes the size and the loop ends.
    while (start <= sqlMode.size()) {
        std::size_t end = sqlMode.find(',', start);
        if (end == std::string_view::npos) end = sqlMode.size();
        const std::string_view item = sqlMode.substr(start, end - start);
        // Only the mode's side is folded, so word must be in capitals. Items are compared whole,
        // so a longer word that contains it does not count.
        const auto same = [](char a, char b) { return detail::asciiUpper(a) == b; };
        if (std::equal(item.begin(), item.end(), word.begin(), word.end(), same)) return true;
        start = end + 1;
    }
    return false;
}

using detail::datePart;
using detail::digits;
using detail::timePart;

std::string quoted(const std::string& text) { return "'" + text + "'"; }

// The character that a backslash and c stand for where backslashes escape.
std::string escaped(char c) {
    switch (c) {
    // The length is given because a string built from "\0" alone would be empty.
    case '0': return std::string(1, '\0');
    case 'b': return "\b";
    case 'n': return "\n";
    case 'r': return "\r";
    case 't': return "\t";
    case 'Z': return "\x1A";
    case '%': return "\\%";  // kept with its backslash, for LIKE patterns
    case '_': return "\\_";
    // Any other character loses its backslash and stands for itself, the quote and the backslash
    // included.
    default: return std::string(1, c);
    }
}

std::string oracleLiteral(const DateTimeValue& value) {
    const std::string moment = datePart(value) + " " + timePart(value);
    // An Oracle DATE holds no fraction of a second, so a value that has one needs TO_TIMESTAMP.
    if (value.microsecond == 0) return "TO_DATE(" + quoted(moment) + ", 'YYYY-MM-DD HH24:MI:SS')";
    return "TO_TIMESTAMP(" + quoted(moment + fractionText(value.microsecond)) + ", 'YYYY-MM-DD HH24:MI:SS.FF')";
}

std::string db2Literal(const DateTimeValue& value) {
    if (!value.hasTime) return quoted(datePart(value));
    if (!value.hasDate) return quoted(timePart(value, '.'));
    // Db2's own timestamp form has a dash between date and time and dots within the time, as in
    // 2024-03-05-14.07.09.
    return quoted(datePart(value) + "-" + timePart(value, '.') + fractionText(value.microsecond));
}

}  // namespace

std::string_view sessionModeQuery(DbmsKind kind) { return readsSqlMode(kind) ? "SELECT @@SESSION.sql_mode" : ""; }

LiteralRules literalRulesOf(DbmsKind kind, std::string_view sqlMode) {
    // An empty sqlMode counts as backslashes escaping for MariaDB and MySQL, as it lacks the word
    // that turns them off. For other kinds the mode is ignored.
    return {kind, readsSqlMode(kind) && !holdsModeWord(sqlMode, "NO_BACKSLASH_ESCAPES")};
}

bool writableAsText(std::string_view text) { return text.find('\0') == std::string_view::npos; }

// Throws UnwritableValue for text with a NUL, which writableAsText can tell beforehand; column
// serves only to name the place in the message.
std::string textLiteral(std::string_view text, const LiteralRules& rules, std::string_view column) {
    if (!writableAsText(text)) {
        const std::string what = column.empty() ? std::string("a value") : std::string(column);
        throw UnwritableValue("Error: Invalid text in " + what + ": a NUL character cannot be written in SQL text");
    }
    std::string literal;
    literal.reserve(text.size() + 2);
    literal += '\'';
    for (const char c : text) {
        if (c == '\'' || (c == '\\' && rules.backslashEscapes)) literal += c;
        literal += c;
    }
    literal += '\'';
    return literal;
}

// at must be the position of the opening quote, which is skipped unchecked. The end returned lies
// just after the closing quote, or at the end of sql when there is none.
LiteralText readTextLiteral(std::string_view sql, std::size_t at, const LiteralRules& rules) {
    LiteralText read;
    std::size_t i = at + 1;
    while (i < sql.size()) {
        const char c = sql[i];
        // The rules decide where a literal ends: 'a\'b' reads as a'b with escapes, but without
        // them it closes at the second quote, with end 4. A backslash as the very last character
        // has nothing to escape and is kept as text.
        if (c == '\\' && rules.backslashEscapes && i + 1 < sql.size()) {
            read.text += escaped(sql[i + 1]);
            i += 2;
        } else if (c != '\'') {
            read.text += c;
            ++i;
        } else if (i + 1 < sql.size() && sql[i + 1] == '\'') {
            read.text += '\'';
            i += 2;
        } else {
            read.end = i + 1;
            read.closed = true;
            return read;
        }
    }
    read.end = sql.size();
    return read;
}

// Uses three digits when they hold the whole value and six otherwise: 123000 gives .123 and 123456
// gives .123456. Zero gives no fraction, not even the point.
std::string fractionText(int microsecond) {
    if (microsecond <= 0) return {};
    if (microsecond % 1000 == 0) return "." + digits(microsecond / 1000, 3);
    return "." + digits(microsecond, 6);
}

std::string dateTimeText(const DateTimeValue& value) {
    const std::string time = timePart(value) + fractionText(value.microsecond);
    if (!value.hasTime) return datePart(value);
    if (!value.hasDate) return time;
    return datePart(value) + " " + time;
}

// Brings the fraction to the form fractionText writes, so that texts for the same moment become
// equal: 12:30:00.5 turns into 12:30:00.500, and 12:30:00.000 loses its fraction. Text of another
// shape is returned unchanged.
std::string canonicalDateTimeText(std::string_view text) {
    const auto isDigit = [&](std::size_t at) { return at < text.size() && text[at] >= '0' && text[at] <= '9'; };
    const auto digitsAt = [&](std::initializer_list<std::size_t> places) {
        return std::all_of(places.begin(), places.end(), isDigit);
    };
    std::size_t time = 0;  // where "hh:mm:ss" starts
    if (text.size() > 10 && text[4] == '-' && text[7] == '-' && text[10] == ' ' && digitsAt({0, 1, 2, 3, 5, 6, 8, 9}))
        time = 11;
    const std::size_t point = time + 8;
    // The size test must stay first, as it keeps the index accesses after it within the text.
    if (text.size() <= point + 1 || text[point] != '.' || text[time + 2] != ':' || text[time + 5] != ':' ||
        !digitsAt({time, time + 1, time + 3, time + 4, time + 6, time + 7}))
        return std::string(text);
    int microsecond = 0;
    for (std::size_t at = point + 1; at < text.size(); ++at) {
        if (!isDigit(at)) return std::string(text);
        const int digit = text[at] - '0';
        // Six digits make up the microseconds. Further ones may only be zeros; with anything else
        // the text stays as it is, because shortening it would change the moment.
        if (at <= point + 6)
            microsecond = microsecond * 10 + digit;
        else if (digit != 0)
            return std::string(text);
    }
    // Fills up the missing digits: .5 was read as 5 and is multiplied by ten five times, to
    // 500000.
    for (std::size_t at = text.size(); at < point + 7; ++at) microsecond *= 10;
    return std::string(text.substr(0, point)) + fractionText(microsecond);
}

std::string dateTimeLiteral(const DateTimeValue& value, const LiteralRules& rules) {
    switch (rules.kind) {
    case DbmsKind::Oracle: return oracleLiteral(value);
    case DbmsKind::Db2: return db2Literal(value);
    default: return quoted(dateTimeText(value));
    }
}

// column goes into the condition as it stands, so the caller must already have quoted it where
// needed.
std::string dateTimeCondition(std::string_view column, const DateTimeValue& value, const LiteralRules& rules) {
    if (!comparesDateTimesAsTexts(rules.kind)) return std::string(column) + "=" + dateTimeLiteral(value, rules);
    const DateTimeTextRange range = dateTimeTextRange(value);
    // An empty bound stays empty; textLiteral would make it '', which is a value to compare with.
    const auto literal = [&](const std::string& text) { return text.empty() ? text : textLiteral(text, rules); };
    return dateTimeRangeCondition(
        column, {literal(range.own), literal(range.from), literal(range.before), literal(range.moment),
                 literal(range.fromT), literal(range.beforeT), literal(range.moment)});
}

}  // namespace sqltext
