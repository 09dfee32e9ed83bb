/*
 * Checks ODBC date and time structures field by field and writes them as fixed-width decimal text.
 * The checks come before any digit is written, because the digit writer keeps only the low digits
 * of a number too wide for its field. Timestamps have two forms: a short one that leaves out a
 * part carrying no information, and a full one that is appended to the caller's string.
 */
#include "date_time_text.h"

namespace vumo {
namespace {

bool isLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int daysInMonth(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Indexes the table by month - 1, so the month must already be 1 to 12. February 2000 has 29
    // days by the 400-year rule, February 1900 has 28.
    return month == 2 && isLeapYear(year) ? 29 : kDays[month - 1];
}

bool isValidDate(int year, int month, int day) {
    // The order matters: daysInMonth is reached only once the month is known to be in range.
    return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 && day <= daysInMonth(year, month);
}

bool isValidTime(int hour, int minute, int second) {
    return hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59 && second >= 0 && second <= 59;
}

// The value's last width digits, with leading zeros (values are checked to fit first).
void appendDigits(std::string& out, unsigned value, int width) {
    char digits[10];
    // Filled from the right: 7 in width 2 gives '7', then '0' before it, so "07". The width must
    // not exceed the 10 places of the buffer.
    for (int i = width - 1; i >= 0; --i, value /= 10) digits[i] = static_cast<char>('0' + value % 10);
    out.append(digits, static_cast<size_t>(width));
}

void appendDate(std::string& out, int year, int month, int day) {
    appendDigits(out, static_cast<unsigned>(year), 4);
    out += '-';
    appendDigits(out, static_cast<unsigned>(month), 2);
    out += '-';
    appendDigits(out, static_cast<unsigned>(day), 2);
}

void appendTime(std::string& out, int hour, int minute, int second) {
    appendDigits(out, static_cast<unsigned>(hour), 2);
    out += ':';
    appendDigits(out, static_cast<unsigned>(minute), 2);
    out += ':';
    appendDigits(out, static_cast<unsigned>(second), 2);
}

// A fraction of a second in nanoseconds as "." and its digits without trailing zeros; nothing
// for none.
void appendFraction(std::string& out, SQLUINTEGER nanoseconds) {
    // Zero must leave here, as the loop below would never end on it.
    if (nanoseconds == 0 || nanoseconds > 999999999) return;
    int width = 9;
    // Each zero dropped narrows the field, which keeps the leading zeros right: 5000000 becomes 5
    // with width 3, so ".005"; 123000000 becomes ".123".
    while (nanoseconds % 10 == 0) {
        nanoseconds /= 10;
        --width;
    }
    out += '.';
    appendDigits(out, nanoseconds, width);
}

void appendTimeOfStamp(std::string& out, const SQL_TIMESTAMP_STRUCT& stamp) {
    appendTime(out, stamp.hour, stamp.minute, stamp.second);
    appendFraction(out, stamp.fraction);
}

}  // namespace

bool isValidTimestamp(const SQL_TIMESTAMP_STRUCT& stamp) {
    // The fraction takes no part in the check; appendFraction leaves out one that is out of range.
    return isValidDate(stamp.year, stamp.month, stamp.day) && isValidTime(stamp.hour, stamp.minute, stamp.second);
}

std::string dateText(const SQL_DATE_STRUCT& date) {
    std::string text;
    if (isValidDate(date.year, date.month, date.day)) appendDate(text, date.year, date.month, date.day);
    return text;
}

std::string timeText(const SQL_TIME_STRUCT& time) {
    std::string text;
    if (isValidTime(time.hour, time.minute, time.second)) appendTime(text, time.hour, time.minute, time.second);
    return text;
}

std::string timestampText(const SQL_TIMESTAMP_STRUCT& stamp) {
    std::string text;
    if (!isValidTimestamp(stamp)) return text;
    const bool dayZero = stamp.year == 1899 && stamp.month == 12 && stamp.day == 30;
    const bool midnight = stamp.hour == 0 && stamp.minute == 0 && stamp.second == 0 && stamp.fraction == 0;
    if (!dayZero) appendDate(text, stamp.year, stamp.month, stamp.day);
    // Day zero is asked first, so midnight on that day gives "00:00:00" and not an empty text,
    // which would mean an invalid value.
    if (dayZero)
        appendTimeOfStamp(text, stamp);
    else if (!midnight) {
        text += ' ';
        appendTimeOfStamp(text, stamp);
    }
    return text;
}

bool appendFullTimestampText(std::string& out, const SQL_TIMESTAMP_STRUCT& stamp) {
    // Checked before the first append, so a refusal leaves the caller's string untouched.
    if (!isValidTimestamp(stamp)) return false;
    appendDate(out, stamp.year, stamp.month, stamp.day);
    out += ' ';
    appendTimeOfStamp(out, stamp);
    return true;
}

}  // namespace vumo
