#include "sqltext/date_time_ranges.h"

#include "ascii_case.h"
#include "date_time_fields.h"
#include "sqltext/identifiers.h"

#include <cmath>
#include <cstdint>
#include <regex>

namespace sqltext {
namespace {

using detail::datePart;
using detail::digits;
using detail::timePart;

constexpr std::int64_t kMillisecondsPerDay = 86'400'000;
// SQLite's Julian day of 1970-01-01 in milliseconds, and its last valid millisecond
// (9999-12-31 23:59:59.999).
constexpr std::int64_t kUnixEpochJulianMs = 210'866'760'000'000;
constexpr std::int64_t kLastJulianMs = 464'269'060'799'999;

std::int64_t floorDivide(std::int64_t a, std::int64_t b) { return a / b - (a % b != 0 && (a < 0) != (b < 0) ? 1 : 0); }

void civilFromDays(std::int64_t days, DateTimeValue& value) {
    days += 719468;
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const auto dayOfEra = static_cast<int>(days - era * 146097);
    const int yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const int shifted = (5 * dayOfYear + 2) / 153;
    value.day = dayOfYear - (153 * shifted + 2) / 5 + 1;
    value.month = shifted < 10 ? shifted + 3 : shifted - 9;
    value.year = static_cast<int>(yearOfEra + era * 400) + (value.month <= 2 ? 1 : 0);
}

// The blanks that SQLite's date functions pass over.
bool isSqliteSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// A date-time text as SQLite's date functions read it, field by field. SQLite reads the text
// up to its first NUL character.
class StampReader {
public:
    explicit StampReader(std::string_view text) : text_(text.substr(0, text.find('\0'))) {}

    bool atEnd() const { return at_ == text_.size(); }
    void restart() { at_ = 0; }
    bool take(char c) {
        if (atEnd() || text_[at_] != c) return false;
        ++at_;
        return true;
    }
    void skipSpaces() {
        while (!atEnd() && isSqliteSpace(text_[at_])) ++at_;
    }
    void skipSpacesAndTs() {
        while (!atEnd() && (isSqliteSpace(text_[at_]) || text_[at_] == 'T')) ++at_;
    }
    // Exactly count digits, their number within low and high.
    bool field(std::size_t count, int low, int high, int& value) {
        if (text_.size() - at_ < count) return false;
        int read = 0;
        for (std::size_t i = 0; i < count; ++i) {
            if (!detail::isAsciiDigit(text_[at_ + i])) return false;
            read = read * 10 + (text_[at_ + i] - '0');
        }
        if (read < low || read > high) return false;
        at_ += count;
        value = read;
        return true;
    }
    // "." and at least one digit: the part of a second they stand for, computed as SQLite
    // computes it (in doubles, digit by digit, then divided once), so that it rounds alike;
    // 0 when no fraction follows.
    double fraction() {
        if (text_.size() - at_ < 2 || text_[at_] != '.' || !detail::isAsciiDigit(text_[at_ + 1])) return 0;
        ++at_;
        double read = 0.0, scale = 1.0;
        for (; !atEnd() && detail::isAsciiDigit(text_[at_]); ++at_) {
            read = read * 10.0 + (text_[at_] - '0');
            scale *= 10.0;
        }
        return read / scale;
    }

private:
    std::string_view text_;
    std::size_t at_ = 0;
};

// "hh:mm", "hh:mm:ss" or "hh:mm:ss.f...", then a zone, as milliseconds after midnight (the
// zone's offset taken off); none when the rest of the text is not that.
std::optional<std::int64_t> timeOfDay(StampReader& reader) {
    int hour = 0, minute = 0, second = 0;
    if (!reader.field(2, 0, 24, hour) || !reader.take(':') || !reader.field(2, 0, 59, minute)) return std::nullopt;
    double seconds = 0.0;
    if (reader.take(':')) {
        if (!reader.field(2, 0, 59, second)) return std::nullopt;
        seconds = second + reader.fraction();
    }
    // more digits than a double holds make no number: SQLite's moment is then none
    if (!std::isfinite(seconds)) return std::nullopt;
    std::int64_t offsetMinutes = 0;
    reader.skipSpaces();
    const bool ahead = reader.take('+');
    if (ahead || reader.take('-')) {
        int hours = 0, minutes = 0;
        if (!reader.field(2, 0, 14, hours) || !reader.take(':') || !reader.field(2, 0, 59, minutes))
            return std::nullopt;
        offsetMinutes = (ahead ? 1 : -1) * (hours * 60 + minutes);
    } else if (!reader.take('Z')) {
        reader.take('z');
    }
    reader.skipSpaces();
    if (!reader.atEnd()) return std::nullopt;
    // SQLite rounds the seconds to the millisecond: half a millisecond and more reads as the next
    return static_cast<std::int64_t>(hour) * 3'600'000 + static_cast<std::int64_t>(minute) * 60'000 +
           static_cast<std::int64_t>(seconds * 1000 + 0.5) - offsetMinutes * 60'000;
}

// SQLite's Julian day in milliseconds of the start of a date, counted as SQLite counts it (a
// day beyond its month's last runs on into the next month).
std::int64_t julianMsOfDate(int year, int month, int day) {
    if (month <= 2) {
        --year;
        month += 12;
    }
    const int century = year / 100;
    const int leap = 2 - century + century / 4;
    const int yearDays = 36525 * (year + 4716) / 100;
    const int monthDays = 306001 * (month + 1) / 10000;
    return static_cast<std::int64_t>((yearDays + monthDays + day + leap - 1524.5) * kMillisecondsPerDay);
}

// The fields of a moment of SQLite's count; none outside the years 0 to 9999.
std::optional<DateTimeValue> fieldsOf(const SqliteMoment& moment) {
    if (moment.julianMs < 0 || moment.julianMs > kLastJulianMs) return std::nullopt;
    const std::int64_t sinceEpoch = moment.julianMs - kUnixEpochJulianMs;
    const std::int64_t days = floorDivide(sinceEpoch, kMillisecondsPerDay);
    std::int64_t rest = sinceEpoch - days * kMillisecondsPerDay;
    DateTimeValue value;
    civilFromDays(days, value);
    if (value.year < 0 || value.year > 9999) return std::nullopt;
    value.hasDate = moment.hasDate;
    value.hasTime = moment.hasTime;
    value.microsecond = static_cast<int>(rest % 1000) * 1000;
    rest /= 1000;
    value.second = static_cast<int>(rest % 60);
    value.minute = static_cast<int>(rest / 60 % 60);
    value.hour = static_cast<int>(rest / 3600);
    return value;
}

// The time of the moment without its date: "hh:mm" when its seconds are zero too, else with
// the fraction's digits up to its last one that is not zero.
std::string shortestTime(const DateTimeValue& value) {
    if (value.second == 0 && value.microsecond == 0) return timePart(value).substr(0, 5);
    std::string time = timePart(value);
    if (value.microsecond > 0) {
        std::string fraction = digits(value.microsecond, 6);
        fraction.erase(fraction.find_last_not_of('0') + 1);
        time += "." + fraction;
    }
    return time;
}

bool sameDay(const DateTimeValue& a, const DateTimeValue& b) {
    return a.year == b.year && a.month == b.month && a.day == b.day;
}

// The range around a moment that SQLite reads some text as. Every text of the moment in a
// plain form lies between the texts of the millisecond before and of the millisecond after
// it: its fraction rounds to the moment from half a millisecond below it on. A bound that
// would lie on another day is the day's own edge instead (its date alone below, "24" as the
// hour above), so that a range never spans the texts of a whole day of the other form.
DateTimeTextRange rangeAround(const SqliteMoment& moment, std::string own) {
    DateTimeTextRange range;
    range.own = std::move(own);
    const std::optional<DateTimeValue> value = fieldsOf(moment);
    const std::optional<DateTimeValue> before = fieldsOf({moment.julianMs - 1, moment.hasDate, true});
    const std::optional<DateTimeValue> after = fieldsOf({moment.julianMs + 1, moment.hasDate, true});
    if (!value) return range;
    range.moment = dateTimeText(*value);
    const bool lowOnDay = before && sameDay(*before, *value);
    const bool highOnDay = after && sameDay(*after, *value);
    if (!moment.hasDate) {
        // (not "00" and "24": a column of a date-time type would read those as numbers)
        range.from = lowOnDay ? shortestTime(*before) : "00:";
        range.before = highOnDay ? shortestTime(*after) : "24:";
        return range;
    }
    const std::string day = datePart(*value);
    const bool lowMidnight =
        lowOnDay && before->hour == 0 && before->minute == 0 && before->second == 0 && before->microsecond == 0;
    range.from = !lowOnDay || lowMidnight ? day : day + " " + shortestTime(*before);
    range.before = highOnDay ? day + " " + shortestTime(*after) : day + " 24";
    range.fromT = day + "T" + (lowOnDay ? shortestTime(*before) : "");
    range.beforeT = day + "T" + (highOnDay ? shortestTime(*after) : "24");
    return range;
}

}  // namespace

bool comparesDateTimesAsTexts(DbmsKind kind) { return kind == DbmsKind::Sqlite || kind == DbmsKind::Access; }

std::optional<SqliteMoment> sqliteMomentOf(std::string_view text) {
    StampReader reader(text);
    int year = 0, month = 0, day = 0;
    const bool dated = reader.field(4, 0, 9999, year) && reader.take('-') && reader.field(2, 1, 12, month) &&
                       reader.take('-') && reader.field(2, 1, 31, day);
    SqliteMoment moment;
    // a time alone is a time of SQLite's day 2000-01-01
    moment.julianMs = dated ? julianMsOfDate(year, month, day) : julianMsOfDate(2000, 1, 1);
    moment.hasDate = dated;
    if (dated) {
        reader.skipSpacesAndTs();
        if (reader.atEnd()) moment.hasTime = false;
    } else {
        reader.restart();
    }
    if (moment.hasTime) {
        const std::int64_t firstDay = moment.julianMs;
        const std::optional<std::int64_t> time = timeOfDay(reader);
        if (!time) return std::nullopt;
        moment.julianMs += *time;
        // a zone or hour 24 that moves a time alone to another day gives it that date
        if (!dated && floorDivide(moment.julianMs - firstDay, kMillisecondsPerDay) != 0) moment.hasDate = true;
    }
    if (moment.julianMs < 0 || moment.julianMs > kLastJulianMs) return std::nullopt;
    return moment;
}

std::string sqliteMomentExpression(std::string_view column) {
    const std::string c(column);
    return "CASE WHEN " + c + " GLOB '[0-9][0-9][0-9][0-9]-*' OR " + c + " GLOB '[0-9][0-9]:*' THEN julianday(" + c +
           ") END";
}

std::optional<DateTimeValue> sqliteDateTimeOf(std::string_view text) {
    const std::optional<SqliteMoment> moment = sqliteMomentOf(text);
    return moment ? fieldsOf(*moment) : std::nullopt;
}

DateTimeTextRange dateTimeTextRange(const DateTimeValue& value) { return textRangeOf(dateTimeText(value)); }

DateTimeTextRange textRangeOf(std::string_view text) {
    if (const std::optional<SqliteMoment> moment = sqliteMomentOf(text)) return rangeAround(*moment, std::string(text));
    DateTimeTextRange own;
    own.own = text;
    return own;
}

bool rangeFinds(const DateTimeTextRange& range, std::string_view text) {
    if (text == range.own) return true;
    const auto within = [&](const std::string& from, const std::string& before) {
        return !from.empty() && text >= from && text < before;
    };
    if (!within(range.from, range.before) && !within(range.fromT, range.beforeT)) return false;
    const std::optional<SqliteMoment> read = sqliteMomentOf(text), moment = sqliteMomentOf(range.moment);
    return read && moment && read->julianMs == moment->julianMs;
}

std::string dateTimeRangeCondition(std::string_view column, const RangeExpressions& bounds) {
    const std::string c(column);
    const auto& [own, from, before, moment, fromT, beforeT, momentT] = bounds;
    std::string condition = "(" + c + "=" + own;
    if (!from.empty())
        condition += " OR " + c + ">=" + from + " AND " + c + "<" + before + " AND julianday(" + c + ")=julianday(" +
                     moment + ")";
    if (!fromT.empty())
        condition += " OR " + c + ">=" + fromT + " AND " + c + "<" + beforeT + " AND julianday(" + c + ")=julianday(" +
                     momentT + ")";
    return condition + ")";
}

namespace {

// The regular expression of the conditions of dateTimeRangeCondition whose texts are quoted:
// the shape the function writes, its column and its moment's text caught as groups (column,
// moment), without its "T" term or with it.
std::regex quotedRangeConditions(bool withT) {
    std::string shape =
        dateTimeRangeCondition("\x01", {"\x04", "\x04", "\x04", "\x02", withT ? "\x04" : "", "\x04", "\x04"});
    shape = escapedForPattern(shape);
    const std::string name = "(" + std::string(kQuotedNamePattern) + R"(|[^\s()'"`\[]+))";
    const std::string quoted = R"('(?:[^']|'')*')";
    std::string pattern;
    bool named = false;
    for (const char c : shape) {
        switch (c) {
        case '\x01':
            pattern += named ? R"(\1)" : name;
            named = true;
            break;
        case '\x02': pattern += "(" + quoted + ")"; break;
        case '\x04': pattern += quoted; break;
        default: pattern += c;
        }
    }
    return std::regex(pattern);
}

// The quoted text of the moment half a millisecond before (or after) the quoted moment: the
// moments between read as it, as SQLite rounds a fraction. A time alone stays on its day.
std::string momentsAround(const std::string& quotedMoment, bool after) {
    const std::optional<SqliteMoment> moment = sqliteMomentOf(quotedMoment.substr(1, quotedMoment.size() - 2));
    if (!moment) return quotedMoment;
    std::optional<DateTimeValue> bound = fieldsOf({moment->julianMs - (after ? 0 : 1), moment->hasDate, true});
    const std::optional<DateTimeValue> value = fieldsOf(*moment);
    if (!bound || !value) return quotedMoment;
    if (!moment->hasDate && !sameDay(*bound, *value)) return "'00:00'";
    bound->microsecond += 500;
    return "'" + dateTimeText(*bound) + "'";
}

}  // namespace

std::string dateTimeRangesAsMoments(std::string_view text) {
    static const std::regex shapes[] = {quotedRangeConditions(true), quotedRangeConditions(false)};
    std::string result(text);
    for (const std::regex& shape : shapes) {
        std::string reduced;
        auto from = result.cbegin();
        for (std::sregex_iterator match(result.cbegin(), result.cend(), shape), end; match != end; ++match) {
            const std::smatch& m = *match;
            reduced.append(from, m[0].first);
            reduced += m[1].str() + ">=" + momentsAround(m[2].str(), false) + " AND " + m[1].str() + "<" +
                       momentsAround(m[2].str(), true);
            from = m[0].second;
        }
        reduced.append(from, result.cend());
        result = std::move(reduced);
    }
    return result;
}

std::string boundDateTimeRange(std::string_view column) {
    return dateTimeRangeCondition(column, {"?", "?", "?", "?", "?", "?", "?"});
}

std::array<const std::string*, kBoundRangeTexts> boundRangeTexts(const DateTimeTextRange& range) {
    return {&range.own, &range.from, &range.before, &range.moment, &range.fromT, &range.beforeT, &range.moment};
}

namespace {

// The time (an expression of it) in a form that a range holds: "HH:MM", or "HH:MM:SS" followed
// by nothing, blanks or a zero zone, or by a fraction and then blanks or a zero zone, or a "Z"
// after three digits or more.
std::string plainTimeCondition(const std::string& time) {
    const std::string rest = "substr(" + time + ", 9)";
    const std::string afterDigits = "ltrim(substr(" + rest + ", 2), '0123456789')";
    const std::string zeroZone = " IN ('+00:00', '-00:00')";
    const std::string restPlain = "(rtrim(" + rest + ", ' ') = '' OR " + rest + zeroZone + " OR " + rest +
                                  " GLOB '.[0-9]*' AND (rtrim(" + afterDigits + ", ' ') = '' OR " + afterDigits +
                                  zeroZone + " OR " + afterDigits + " IN ('Z', 'z') AND length(" + rest +
                                  ") - length(" + afterDigits + ") >= 4))";
    return "(" + time + " GLOB '[0-9][0-9]:[0-9][0-9]' OR substr(" + time +
           ", 1, 8) GLOB '[0-9][0-9]:[0-9][0-9]:[0-9][0-9]' AND " + restPlain + ")";
}

}  // namespace

// A text in a form that a range holds: its date the day SQLite reads it on (no hour 24, no day
// past its month's end, no zone or fraction that moves it to another day), then nothing, or a
// blank or "T" and a plain time; a time alone plain on the day SQLite gives a time alone. Only
// the moments of years 0 to 9999 are the program's.
std::string oddDateTimeFormCondition(std::string_view column) {
    const std::string c(column);
    // (date() of the text alone gives its fields as written; of its Julian day, the day it is)
    const std::string day = "date(julianday(" + c + "))";
    const std::string dated = c + " GLOB '[0-9][0-9][0-9][0-9]-*'";
    const std::string plainDated = day + " = substr(" + c + ", 1, 10) AND (length(" + c + ") = 10 OR substr(" + c +
                                   ", 11, 1) IN (' ', 'T') AND " + plainTimeCondition("substr(" + c + ", 12)") + ")";
    const std::string plainTime = day + " = '2000-01-01' AND " + plainTimeCondition(c);
    return "(julianday(" + c + ") IS NOT NULL AND " + day + " GLOB '[0-9][0-9][0-9][0-9]-*' AND (" + dated + " OR " +
           c + " GLOB '[0-9][0-9]:*') AND NOT coalesce(" + dated + " AND " + plainDated + " OR NOT " + dated + " AND " +
           plainTime + ", 0))";
}

std::string joinedDateTimeRange(std::string_view column, std::string_view other) {
    RangeExpressions bounds;
    for (std::size_t part = 0; part < kBoundRangeTexts; ++part)
        bounds[part] = std::string(kTextRangeFunction) + "(" + std::string(other) + ", " + std::to_string(part) + ")";
    return dateTimeRangeCondition(column, bounds);
}

}  // namespace sqltext
