#include "sqltext/date_time_ranges.h"

#include "ascii_case.h"
#include "date_time_fields.h"
#include "sqltext/identifiers.h"

#include <cstdint>
#include <regex>

namespace sqltext {
namespace {

using detail::datePart;
using detail::digits;
using detail::timePart;

constexpr std::int64_t kMicrosecondsPerMinute = 60'000'000;
constexpr std::int64_t kMicrosecondsPerDay = 1440 * kMicrosecondsPerMinute;

// Days since 1970-01-01 of a date of the proleptic Gregorian calendar; a day beyond its month's
// last runs on into the next month, as SQLite counts it.
std::int64_t daysFromCivil(int year, int month, int day) {
    const int y = year - (month <= 2 ? 1 : 0);
    const int era = (y >= 0 ? y : y - 399) / 400;
    const int yearOfEra = y - era * 400;
    const int dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const int dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return static_cast<std::int64_t>(era) * 146097 + dayOfEra - 719468;
}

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

// A date-time text as SQLite's date functions read it, field by field.
class StampReader {
public:
    explicit StampReader(std::string_view text) : text_(text) {}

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
    // "." and at least one digit: the microseconds they read as (a seventh digit of 5 or more
    // rounds up); 0 when no fraction follows.
    int fraction() {
        if (text_.size() - at_ < 2 || text_[at_] != '.' || !detail::isAsciiDigit(text_[at_ + 1])) return 0;
        ++at_;
        int microseconds = 0;
        std::size_t count = 0;
        for (; !atEnd() && detail::isAsciiDigit(text_[at_]); ++at_, ++count) {
            const int digit = text_[at_] - '0';
            if (count < 6)
                microseconds = microseconds * 10 + digit;
            else if (count == 6 && digit >= 5)
                ++microseconds;
        }
        for (; count < 6; ++count) microseconds *= 10;
        return microseconds;
    }

private:
    std::string_view text_;
    std::size_t at_ = 0;
};

// "hh:mm", "hh:mm:ss" or "hh:mm:ss.f...", then a zone, as microseconds after midnight (the
// zone's offset taken off); none when the rest of the text is not that.
std::optional<std::int64_t> timeOfDay(StampReader& reader) {
    int hour = 0, minute = 0, second = 0;
    if (!reader.field(2, 0, 24, hour) || !reader.take(':') || !reader.field(2, 0, 59, minute)) return std::nullopt;
    int microsecond = 0;
    if (reader.take(':')) {
        if (!reader.field(2, 0, 59, second)) return std::nullopt;
        microsecond = reader.fraction();
    }
    std::int64_t offset = 0;
    reader.skipSpaces();
    const bool ahead = reader.take('+');
    if (ahead || reader.take('-')) {
        int hours = 0, minutes = 0;
        if (!reader.field(2, 0, 14, hours) || !reader.take(':') || !reader.field(2, 0, 59, minutes))
            return std::nullopt;
        offset = (ahead ? 1 : -1) * (hours * 60 + minutes) * kMicrosecondsPerMinute;
    } else if (!reader.take('Z')) {
        reader.take('z');
    }
    reader.skipSpaces();
    if (!reader.atEnd()) return std::nullopt;
    return (static_cast<std::int64_t>(hour) * 60 + minute) * kMicrosecondsPerMinute +
           static_cast<std::int64_t>(second) * 1'000'000 + microsecond - offset;
}

std::int64_t floorDivide(std::int64_t a, std::int64_t b) { return a / b - (a % b != 0 && (a < 0) != (b < 0) ? 1 : 0); }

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

// What the statement of a range reads a zone by: SQLite reads an offset such as "+05:00" after
// the time as another moment, and one of zero as the same. A text it reads as no date-time
// keeps what looks like an offset ("x+12:30"): such a key's range is its own text.
constexpr std::string_view kZoneOffset = "'*[+-][0-9][0-9]:[0-9][0-9]*'";
constexpr std::string_view kZeroOffset = "'*[+-]00:00*'";

}  // namespace

bool comparesDateTimesAsTexts(DbmsKind kind) { return kind == DbmsKind::Sqlite || kind == DbmsKind::Access; }

DateTimeTextRange dateTimeTextRange(const DateTimeValue& value) {
    const bool midnight = value.hour == 0 && value.minute == 0 && value.second == 0 && value.microsecond == 0;
    const std::string day = value.hasDate ? datePart(value) : std::string();
    // a seventh digit of 5 reads as the next microsecond; one below it as this one
    const std::string beyond = timePart(value) + "." + digits(value.microsecond, 6) + "5";
    if (!value.hasDate) return {shortestTime(value), beyond, {}, {}};
    const std::string time = shortestTime(value);
    return {midnight || !value.hasTime ? day : day + " " + time, day + " " + beyond, day + "T" + time,
            day + "T" + beyond};
}

std::optional<DateTimeValue> sqliteDateTimeOf(std::string_view text) {
    StampReader reader(text);
    int year = 0, month = 0, day = 0;
    const bool dated = reader.field(4, 0, 9999, year) && reader.take('-') && reader.field(2, 1, 12, month) &&
                       reader.take('-') && reader.field(2, 1, 31, day);
    // a time alone is a time of SQLite's day 2000-01-01
    const std::int64_t firstDay = dated ? daysFromCivil(year, month, day) : daysFromCivil(2000, 1, 1);
    std::int64_t sinceMidnight = 0;
    bool hasTime = true;
    if (dated) {
        reader.skipSpacesAndTs();
        if (reader.atEnd()) hasTime = false;
    } else {
        reader.restart();
    }
    if (hasTime) {
        const std::optional<std::int64_t> time = timeOfDay(reader);
        if (!time) return std::nullopt;
        sinceMidnight = *time;
    }
    const std::int64_t moment = firstDay * kMicrosecondsPerDay + sinceMidnight;
    const std::int64_t days = floorDivide(moment, kMicrosecondsPerDay);
    std::int64_t rest = moment - days * kMicrosecondsPerDay;
    DateTimeValue value;
    civilFromDays(days, value);
    if (value.year < 0 || value.year > 9999) return std::nullopt;
    value.hasDate = dated || days != firstDay;
    value.hasTime = hasTime;
    value.microsecond = static_cast<int>(rest % 1'000'000);
    rest /= 1'000'000;
    value.second = static_cast<int>(rest % 60);
    value.minute = static_cast<int>(rest / 60 % 60);
    value.hour = static_cast<int>(rest / 3600);
    return value;
}

DateTimeTextRange textRangeOf(std::string_view text) {
    if (const std::optional<DateTimeValue> moment = sqliteDateTimeOf(text)) return dateTimeTextRange(*moment);
    const std::string own(text);
    return {own, own + '\x01', own, own};
}

std::string dateTimeRangeCondition(std::string_view column, const DateTimeTextRange& bounds) {
    const std::string c(column);
    std::string ranges = c + ">=" + bounds.from + " AND " + c + "<" + bounds.before;
    if (!bounds.fromT.empty()) ranges += " OR " + c + ">=" + bounds.fromT + " AND " + c + "<" + bounds.beforeT;
    return "(" + ranges + ") AND (" + c + " NOT GLOB " + std::string(kZoneOffset) + " OR " + c + " GLOB " +
           std::string(kZeroOffset) + " OR julianday(" + c + ") IS NULL)";
}

namespace {

// The regular expression of the conditions of dateTimeRangeCondition whose bounds are quoted
// texts: the shape the function writes, its column and first pair of bounds caught as groups
// (column, from, before), without its "T" pair or with it.
std::regex quotedRangeConditions(bool withT) {
    std::string shape = dateTimeRangeCondition("\x01", {"\x02", "\x03", withT ? "\x04" : "", "\x04"});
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
        case '\x02':
        case '\x03': pattern += "(" + quoted + ")"; break;
        case '\x04': pattern += quoted; break;
        default: pattern += c;
        }
    }
    return std::regex(pattern);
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
            reduced += m[1].str() + ">=" + m[2].str() + " AND " + m[1].str() + "<" + m[3].str();
            from = m[0].second;
        }
        reduced.append(from, result.cend());
        result = std::move(reduced);
    }
    return result;
}

std::string boundDateTimeRange(std::string_view column) { return dateTimeRangeCondition(column, {"?", "?", "?", "?"}); }

std::array<const std::string*, kBoundRangeTexts> boundRangeTexts(const DateTimeTextRange& range) {
    return {&range.from, &range.before, &range.fromT, &range.beforeT};
}

std::string joinedDateTimeRange(std::string_view column, std::string_view other) {
    const auto bound = [&](int part) {
        return std::string(kTextRangeFunction) + "(" + std::string(other) + ", " + std::to_string(part) + ")";
    };
    return dateTimeRangeCondition(column, {bound(0), bound(1), bound(2), bound(3)});
}

}  // namespace sqltext
