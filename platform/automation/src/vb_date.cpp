#include "automation/vb_date.h"

#include "automation/engine_error.h"
#include "automation/runtime_errors.h"

#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <ctime>

namespace automation {
namespace {

constexpr std::int64_t kSecondsPerDay = 86400;

namespace chrono = std::chrono;

constexpr chrono::sys_days kEpoch = chrono::sys_days{chrono::year{1899} / chrono::December / 30};

// Day number from 30 December 1899 of a proleptic Gregorian date; the day may lie beyond
// its month (day 0 is the month's eve, day 32 of January is 1 February).
std::int64_t dayNumber(int year, unsigned month, std::int64_t day) {
    const chrono::sys_days first{chrono::year{year} / chrono::month{month} / 1};
    return (first - kEpoch).count() + day - 1;
}

void civilFromDays(std::int64_t days, int& year, int& month, int& day) {
    const chrono::year_month_day date{kEpoch + chrono::days{days}};
    year = static_cast<int>(date.year());
    month = static_cast<int>(static_cast<unsigned>(date.month()));
    day = static_cast<int>(static_cast<unsigned>(date.day()));
}

// Day number (from 30 December 1899) and seconds of the day of a date, rounded to the second.
void splitSerial(double date, std::int64_t& days, std::int64_t& seconds) {
    double whole = std::trunc(date);
    days = static_cast<std::int64_t>(whole);
    seconds = std::llround(std::fabs(date - whole) * kSecondsPerDay);
    if (seconds >= kSecondsPerDay) {
        seconds -= kSecondsPerDay;
        days += date < 0 ? -1 : 1;
    }
}

double serialFrom(std::int64_t days, std::int64_t seconds) {
    days += seconds / kSecondsPerDay;
    seconds %= kSecondsPerDay;
    if (seconds < 0) {
        seconds += kSecondsPerDay;
        --days;
    }
    double fraction = static_cast<double>(seconds) / kSecondsPerDay;
    return days < 0 ? static_cast<double>(days) - fraction : static_cast<double>(days) + fraction;
}

std::string twoDigits(int value) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d", value);
    return text;
}

class DateReader {
public:
    explicit DateReader(std::string_view text) : text_(text) {}

    std::optional<double> read() {
        skipBlanks();
        std::optional<std::int64_t> days;
        std::optional<std::int64_t> seconds;
        std::size_t start = pos_;
        if (!(days = readDatePart())) pos_ = start;
        if (days) {
            if (pos_ < text_.size() && (text_[pos_] == 'T' || text_[pos_] == 't')) ++pos_;
            else skipBlanks();
        }
        if (pos_ < text_.size()) {
            seconds = readTimePart();
            if (!seconds) return std::nullopt;
        }
        skipBlanks();
        if (pos_ != text_.size() || (!days && !seconds)) return std::nullopt;
        return serialFrom(days.value_or(0), seconds.value_or(0));
    }

private:
    void skipBlanks() {
        while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t')) ++pos_;
    }

    // Reads up to maxDigits digits; -1 when there is none.
    int number(int maxDigits, int* count = nullptr) {
        int value = 0, digits = 0;
        while (pos_ < text_.size() && digits < maxDigits && std::isdigit(static_cast<unsigned char>(text_[pos_]))) {
            value = value * 10 + (text_[pos_++] - '0');
            ++digits;
        }
        if (count) *count = digits;
        return digits ? value : -1;
    }

    bool accept(char c) {
        if (pos_ < text_.size() && text_[pos_] == c) {
            ++pos_;
            return true;
        }
        return false;
    }

    std::optional<std::int64_t> readDatePart() {
        int yearDigits = 0;
        int year = number(4, &yearDigits);
        if (yearDigits != 4) return std::nullopt;
        char separator = pos_ < text_.size() ? text_[pos_] : '\0';
        if (separator != '-' && separator != '/') return std::nullopt;
        ++pos_;
        int month = number(2);
        if (!accept(separator)) return std::nullopt;
        int day = number(2);
        if (year < 100 || month < 1 || month > 12 || day < 1) return std::nullopt;
        const chrono::year_month_day date{chrono::year{year}, chrono::month{unsigned(month)}, chrono::day{unsigned(day)}};
        if (!date.ok()) return std::nullopt;  // 30 February and the like
        return (chrono::sys_days{date} - kEpoch).count();
    }

    std::optional<std::int64_t> readTimePart() {
        int hour = number(2);
        if (hour < 0 || !accept(':')) return std::nullopt;
        int minute = number(2);
        if (minute < 0) return std::nullopt;
        int second = 0;
        if (accept(':')) {
            second = number(2);
            if (second < 0) return std::nullopt;
            if (accept('.')) {
                int digits = 0;
                int fraction = number(9, &digits);
                if (fraction >= 0 && digits > 0 && text_[pos_ - std::size_t(digits)] >= '5') ++second;
            }
        }
        skipBlanks();
        if (pos_ + 2 <= text_.size()) {
            std::string marker{char(std::toupper(static_cast<unsigned char>(text_[pos_]))),
                               char(std::toupper(static_cast<unsigned char>(text_[pos_ + 1])))};
            if (marker == "AM" || marker == "PM") {
                if (hour < 1 || hour > 12) return std::nullopt;
                hour = hour % 12 + (marker == "PM" ? 12 : 0);
                pos_ += 2;
            }
        }
        if (hour > 23 || minute > 59 || second > 60) return std::nullopt;
        return std::int64_t(hour) * 3600 + minute * 60 + second;
    }

    std::string_view text_;
    std::size_t pos_ = 0;
};

}  // namespace

double DateSerial(int year, int month, int day) {
    const std::int64_t months = std::int64_t(year) * 12 + (month - 1);
    const std::int64_t y = months >= 0 ? months / 12 : (months - 11) / 12;
    const double serial = std::abs(y) > 32767 ? kMaxDate + 1
                                              : static_cast<double>(dayNumber(static_cast<int>(y), static_cast<unsigned>(months - y * 12 + 1), day));
    if (!inDateRange(serial)) raiseRuntimeError(vb_error::kInvalidProcedureCall);
    return serial;
}

double TimeSerial(int hour, int minute, int second) {
    return serialFrom(0, std::int64_t(hour) * 3600 + std::int64_t(minute) * 60 + second);
}

double dateFromParts(const DateParts& parts) {
    double day = DateSerial(parts.year, parts.month, parts.day);
    return serialFrom(static_cast<std::int64_t>(day), std::int64_t(parts.hour) * 3600 + parts.minute * 60 + parts.second);
}

DateParts dateParts(double date) {
    std::int64_t days, seconds;
    splitSerial(date, days, seconds);
    DateParts parts;
    civilFromDays(days, parts.year, parts.month, parts.day);
    parts.hour = static_cast<int>(seconds / 3600);
    parts.minute = static_cast<int>(seconds / 60 % 60);
    parts.second = static_cast<int>(seconds % 60);
    return parts;
}

int Year(double date) { return dateParts(date).year; }
int Month(double date) { return dateParts(date).month; }
int Day(double date) { return dateParts(date).day; }
int Hour(double date) { return dateParts(date).hour; }
int Minute(double date) { return dateParts(date).minute; }
int Second(double date) { return dateParts(date).second; }

int Weekday(double date, int firstDayOfWeek) {
    if (firstDayOfWeek == 0) firstDayOfWeek = 1;  // the system's first day, Sunday here
    std::int64_t days, seconds;
    splitSerial(date, days, seconds);
    int sundayBased = static_cast<int>(((days % 7) + 7) % 7);  // day 0 was a Saturday
    sundayBased = sundayBased == 0 ? 7 : sundayBased;          // 1 Sunday ... 7 Saturday
    return (sundayBased - firstDayOfWeek + 7) % 7 + 1;
}

double Now() {
    const std::time_t now = chrono::system_clock::to_time_t(chrono::system_clock::now());
    std::tm local{};
    localtime_r(&now, &local);
    return dateFromParts({local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec});
}

double Today() { return std::trunc(Now()); }

double TimeNow() {
    double now = Now();
    return now - std::trunc(now);
}

std::string isoDateText(double date) {
    DateParts p = dateParts(date);
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", p.year, p.month, p.day);
    return text;
}

std::string isoTimeText(double date) {
    DateParts p = dateParts(date);
    return twoDigits(p.hour) + ":" + twoDigits(p.minute) + ":" + twoDigits(p.second);
}

std::string isoDateTimeText(double date) { return isoDateText(date) + "T" + isoTimeText(date); }

std::string dateText(double date) {
    if (isTimeOnly(date)) return isoTimeText(date);
    if (isDateOnly(date)) return isoDateText(date);
    return isoDateText(date) + " " + isoTimeText(date);
}

std::optional<double> parseDate(std::string_view text) {
    std::optional<double> date = DateReader(text).read();
    if (date && !inDateRange(*date)) return std::nullopt;
    return date;
}

bool IsDate(std::string_view text) { return parseDate(text).has_value(); }

bool isDateOnly(double date) {
    std::int64_t days, seconds;
    splitSerial(date, days, seconds);
    return seconds == 0;
}

bool isTimeOnly(double date) {
    std::int64_t days, seconds;
    splitSerial(date, days, seconds);
    return days == 0;
}

}  // namespace automation
