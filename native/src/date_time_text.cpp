#include "date_time_text.h"

#include <cstdio>

namespace vumo {
namespace {

bool isLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int daysInMonth(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && isLeapYear(year) ? 29 : kDays[month - 1];
}

bool isValidDate(int year, int month, int day) {
    return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 && day <= daysInMonth(year, month);
}

bool isValidTime(int hour, int minute, int second) {
    return hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59 && second >= 0 && second <= 59;
}

// Room for any int fields: the compiler cannot see that they are in range here.
std::string formatDate(int year, int month, int day) {
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", year, month, day);
    return text;
}

std::string formatTime(int hour, int minute, int second) {
    char text[40];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", hour, minute, second);
    return text;
}

// A fraction of a second in nanoseconds as "." and its digits without trailing zeros; empty
// for none.
std::string fractionText(SQLUINTEGER nanoseconds) {
    if (nanoseconds == 0 || nanoseconds > 999999999) return {};
    char text[16];
    std::snprintf(text, sizeof text, ".%09u", static_cast<unsigned>(nanoseconds));
    std::string fraction = text;
    fraction.erase(fraction.find_last_not_of('0') + 1);
    return fraction;
}

}  // namespace

std::string dateText(const SQL_DATE_STRUCT& date) {
    if (!isValidDate(date.year, date.month, date.day)) return {};
    return formatDate(date.year, date.month, date.day);
}

std::string timeText(const SQL_TIME_STRUCT& time) {
    if (!isValidTime(time.hour, time.minute, time.second)) return {};
    return formatTime(time.hour, time.minute, time.second);
}

std::string timestampText(const SQL_TIMESTAMP_STRUCT& stamp) {
    if (!isValidDate(stamp.year, stamp.month, stamp.day) || !isValidTime(stamp.hour, stamp.minute, stamp.second))
        return {};
    const std::string time = formatTime(stamp.hour, stamp.minute, stamp.second) + fractionText(stamp.fraction);
    const bool dayZero = stamp.year == 1899 && stamp.month == 12 && stamp.day == 30;
    if (dayZero) return time;
    const bool midnight = stamp.hour == 0 && stamp.minute == 0 && stamp.second == 0 && stamp.fraction == 0;
    if (midnight) return formatDate(stamp.year, stamp.month, stamp.day);
    return formatDate(stamp.year, stamp.month, stamp.day) + " " + time;
}

}  // namespace vumo
