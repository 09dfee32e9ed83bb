/*
 * Converts between date serials, broken-down parts and text. A serial is a double whose whole part
 * counts days from 30 December 1899 and whose fraction, taken without its sign, is the time of
 * day. Reading a serial starts with one of the split helpers, which yield a day number and a time
 * unit count that partsOf turns into calendar fields for the accessors and text writers. Building
 * one ends in serialFrom, which carries surplus time into days. DateReader parses text in a single
 * forward pass, and the two parse functions then check its result against the permitted date
 * range.
 */
#include "automation/vb_date.h"

#include "automation/engine_error.h"
#include "automation/runtime_errors.h"

#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <ctime>

namespace automation {
namespace {

constexpr std::int64_t kSecondsPerDay = 86400;

namespace chrono = std::chrono;

// Day zero of the serials: 31 December 1899 is day 1 and 1 January 1900 is day 2, while earlier
// dates have negative numbers.
constexpr chrono::sys_days kEpoch = chrono::sys_days{chrono::year{1899} / chrono::December / 30};

// Day number from 30 December 1899 of a proleptic Gregorian date; the day may lie beyond
// its month (day 0 is the month's eve, day 32 of January is 1 February).
std::int64_t dayNumber(int year, unsigned month, std::int64_t day) {
    // Only the day may overflow. The month must already be 1 to 12, which DateSerial ensures
    // before it calls. For 1 January 1900 the first of the month is day 2, and 2 + 1 - 1 leaves 2.
    const chrono::sys_days first{chrono::year{year} / chrono::month{month} / 1};
    return (first - kEpoch).count() + day - 1;
}

// The inverse of dayNumber for real dates. Negative day numbers work as well, so -1 gives 29
// December 1899.
void civilFromDays(std::int64_t days, int& year, int& month, int& day) {
    const chrono::year_month_day date{kEpoch + chrono::days{days}};
    year = static_cast<int>(date.year());
    month = static_cast<int>(static_cast<unsigned>(date.month()));
    day = static_cast<int>(static_cast<unsigned>(date.day()));
}

constexpr std::int64_t kMicrosecondsPerDay = kSecondsPerDay * kMicrosecondsPerSecond;

// Day number (from 30 December 1899) and microseconds of the day of a date, rounded to the
// microsecond. A time of day that rounds to the next midnight starts the next day, before
// day zero too (its time of day counts forward).
void splitMicroseconds(double date, std::int64_t& days, std::int64_t& microseconds) {
    // trunc and not floor, because the fraction of a negative serial still counts forward from
    // midnight: -1.25 is day -1 at 06:00, where floor would give day -2.
    double whole = std::trunc(date);
    days = static_cast<std::int64_t>(whole);
    microseconds = std::llround(std::fabs(date - whole) * static_cast<double>(kMicrosecondsPerDay));
    if (microseconds >= kMicrosecondsPerDay) {
        microseconds -= kMicrosecondsPerDay;
        ++days;
    }
}

// The same to the fewest digits of a second that still stand for the date: a double of a late
// date holds no microseconds (one of the year 9999 the nearest 40), whose text would show noise.
void splitHeldMicroseconds(double date, std::int64_t& days, std::int64_t& microseconds) {
    // The result of this split stays in place when no coarser unit below reproduces the date
    // exactly.
    splitMicroseconds(date, days, microseconds);
    if (microseconds == 0) return;
    // Tries whole seconds first, then tenths, hundredths and so on, so the first unit that passes
    // gives the shortest text. 0.5 passes at once as 43200 whole seconds.
    for (std::int64_t unit = kMicrosecondsPerSecond; unit > 1; unit /= 10) {
        const std::int64_t rounded = (microseconds + unit / 2) / unit * unit;
        const double whole = static_cast<double>(days);
        const double fraction = static_cast<double>(rounded) / static_cast<double>(kMicrosecondsPerDay);
        // The candidate is rebuilt with the same sign rule as serialFrom and must equal the date
        // bit for bit in value. A tolerance here would let the text stand for a neighbouring date.
        if ((days < 0 ? whole - fraction : whole + fraction) != date) continue;
        microseconds = rounded;
        if (microseconds >= kMicrosecondsPerDay) {
            microseconds -= kMicrosecondsPerDay;
            ++days;
        }
        return;
    }
}

// The same rounded to the second, from the microseconds: a text in seconds shows the second
// that the date's microseconds round to.
void splitSerial(double date, std::int64_t& days, std::int64_t& seconds) {
    std::int64_t microseconds;
    splitMicroseconds(date, days, microseconds);
    // Adding half a second before the integer division rounds to the nearest second, so 23:59:59.6
    // becomes 86400 seconds and the check below turns it into midnight of the next day.
    seconds = (microseconds + kMicrosecondsPerSecond / 2) / kMicrosecondsPerSecond;
    if (seconds >= kSecondsPerDay) {
        seconds -= kSecondsPerDay;
        ++days;
    }
}

// Joins a day number and a time in units of 1/perDay of a day into a serial. The units may be
// negative or exceed a day: 90000 seconds on day 0 become day 1 plus 3600 seconds, about 1.0417.
double serialFrom(std::int64_t days, std::int64_t units, std::int64_t perDay = kSecondsPerDay) {
    days += units / perDay;
    units %= perDay;
    // Integer remainder keeps the sign of the dividend, so a negative time borrows a day. With
    // -3600 seconds on day 0 the units become 82800 and the day -1, which is 23:00 on the day
    // before.
    if (units < 0) {
        units += perDay;
        --days;
    }
    double fraction = static_cast<double>(units) / static_cast<double>(perDay);
    // Before day zero the fraction is subtracted, to match how splitMicroseconds reads it: day -1
    // at 06:00 is -1.25. Adding it would give -0.75, which reads back as day 0 at 18:00.
    return days < 0 ? static_cast<double>(days) - fraction : static_cast<double>(days) + fraction;
}

// Expects seconds from 0 to 86399, as the split helpers deliver them; nothing is carried into the
// date here.
DateParts partsOf(std::int64_t days, std::int64_t seconds) {
    DateParts parts;
    civilFromDays(days, parts.year, parts.month, parts.day);
    parts.hour = static_cast<int>(seconds / 3600);
    parts.minute = static_cast<int>(seconds / 60 % 60);
    parts.second = static_cast<int>(seconds % 60);
    return parts;
}

// Does no range check, so hour 24 simply yields 86400 and serialFrom moves it to the next day. The
// 64-bit products keep large hours and minutes from overflowing.
std::int64_t secondsOf(const DateParts& parts) {
    return std::int64_t(parts.hour) * 3600 + std::int64_t(parts.minute) * 60 + parts.second;
}

// Writes a part of a date with at least width digits, zeros in front, and gives the place
// after them. Dates are written for every value of a result: no format is parsed.
char* putDigits(char* at, int value, int width) {
    if (value < 0) {
        *at++ = '-';
        value = -value;
    }
    char digits[12];
    int count = 0;
    // Collects the digits lowest first and copies them out in reverse. The loop runs at least
    // once, so zero still yields a digit.
    do {
        digits[count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value > 0 && count < 11);
    while (count < width) digits[count++] = '0';
    while (count > 0) *at++ = digits[--count];
    return at;
}

// "yyyy-mm-dd"
char* putDate(char* at, const DateParts& p) {
    at = putDigits(at, p.year, 4);
    *at++ = '-';
    at = putDigits(at, p.month, 2);
    *at++ = '-';
    return putDigits(at, p.day, 2);
}

// "hh:mm:ss"
char* putTime(char* at, const DateParts& p) {
    at = putDigits(at, p.hour, 2);
    *at++ = ':';
    at = putDigits(at, p.minute, 2);
    *at++ = ':';
    return putDigits(at, p.second, 2);
}

// "." and the microseconds without the zeros after their last digit; nothing for none.
char* putFraction(char* at, int microsecond) {
    if (microsecond == 0) return at;
    *at++ = '.';
    // Padding to six digits keeps the place value: 5 microseconds become ".000005" and 250000
    // become ".250000", trimmed to ".25". The trimming stops in time because a nonzero value has a
    // nonzero digit.
    at = putDigits(at, microsecond, 6);
    while (at[-1] == '0') --at;
    return at;
}

// "yyyy-mm-dd", the separator, "hh:mm:ss".
std::string dateTimeText(const DateParts& p, char separator) {
    char text[48];
    char* at = putDate(text, p);
    *at++ = separator;
    return std::string(text, putTime(at, p));
}

// Parses an optional date followed by an optional time, at least one of which must be there. pos_
// is the shared cursor that each helper moves past what it has read, so one reader serves for one
// call of read.
class DateReader {
public:
    // precise: the fraction of the seconds is kept to the microsecond, not rounded away.
    DateReader(std::string_view text, bool precise) : text_(text), precise_(precise) {}

    std::optional<double> read() {
        skipBlanks();
        std::optional<std::int64_t> days;
        std::optional<std::int64_t> microseconds;
        std::size_t start = pos_;
        // A failed date attempt may have consumed digits, such as the "12" of "12:30", so the
        // cursor goes back before the text is tried as a time.
        if (!(days = readDatePart())) pos_ = start;
        if (days) {
            if (pos_ < text_.size() && (text_[pos_] == 'T' || text_[pos_] == 't'))
                ++pos_;
            else
                skipBlanks();
        }
        // Once something follows the date it must be a valid time; otherwise the whole text is
        // refused instead of yielding the date alone.
        if (pos_ < text_.size()) {
            microseconds = readTimePart();
            if (!microseconds) return std::nullopt;
        }
        skipBlanks();
        if (pos_ != text_.size() || (!days && !microseconds)) return std::nullopt;
        // A time without a date lands on day 0, so "12:00" gives 0.5. Times past the end of the
        // day carry over in serialFrom.
        return serialFrom(days.value_or(0), microseconds.value_or(0), kMicrosecondsPerDay);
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
        // Exactly four year digits are required, which also lets a time such as "12:30" fail here
        // quickly. A fifth digit fails the separator test below.
        if (yearDigits != 4) return std::nullopt;
        char separator = pos_ < text_.size() ? text_[pos_] : '\0';
        if (separator != '-' && separator != '/') return std::nullopt;
        ++pos_;
        int month = number(2);
        // The second separator must repeat the first, so "2024-01/05" is no date.
        if (!accept(separator)) return std::nullopt;
        int day = number(2);
        // A missing month or day arrives as -1 and has to be stopped here, before the conversion
        // to unsigned below.
        if (year < 100 || month < 1 || month > 12 || day < 1) return std::nullopt;
        const chrono::year_month_day date{chrono::year{year}, chrono::month{unsigned(month)},
                                          chrono::day{unsigned(day)}};
        if (!date.ok()) return std::nullopt;  // 30 February and the like
        return (chrono::sys_days{date} - kEpoch).count();
    }

    // The digits after a point in microseconds, rounded to the nearest.
    std::int64_t fractionDigits() {
        int digits = 0;
        const std::int64_t value = number(9, &digits);
        // At most nine digits are read. A tenth stays in the text and makes read refuse it.
        if (digits == 0) return 0;
        std::int64_t scale = 1;
        for (int i = digits; i < 6; ++i) scale *= 10;
        // Up to six digits are only scaled up: "5" becomes 5 * 100000 = 500000.
        if (digits <= 6) return value * scale;
        for (int i = 6; i < digits; ++i) scale *= 10;
        // Seven to nine digits are rounded: "1234567" gives (1234567 + 5) / 10 = 123457. "9999996"
        // gives 1000000, a full second, which the sum in readTimePart carries over.
        return (value + scale / 2) / scale;
    }

    // The time of day in microseconds.
    std::optional<std::int64_t> readTimePart() {
        int hour = number(2);
        if (hour < 0 || !accept(':')) return std::nullopt;
        int minute = number(2);
        if (minute < 0) return std::nullopt;
        int second = 0;
        std::int64_t microsecond = 0;
        // Seconds are optional, and a fraction is looked for only after them.
        if (accept(':')) {
            second = number(2);
            if (second < 0) return std::nullopt;
            if (accept('.')) {
                const std::size_t first = pos_;
                // Called even when the fraction is not kept, since it moves the cursor past the
                // digits.
                microsecond = fractionDigits();
                // rounded to the second by the first digit after the point
                if (!precise_) microsecond = pos_ > first && text_[first] >= '5' ? kMicrosecondsPerSecond : 0;
            }
        }
        skipBlanks();
        if (pos_ + 2 <= text_.size()) {
            std::string marker{char(std::toupper(static_cast<unsigned char>(text_[pos_]))),
                               char(std::toupper(static_cast<unsigned char>(text_[pos_ + 1])))};
            if (marker == "AM" || marker == "PM") {
                if (hour < 1 || hour > 12) return std::nullopt;
                // Taking the hour modulo 12 first makes 12 AM hour 0 and 12 PM hour 12, while 3 PM
                // becomes 15.
                hour = hour % 12 + (marker == "PM" ? 12 : 0);
                pos_ += 2;
            }
        }
        // Second 60 is let through for leap seconds and runs into the next minute: 23:59:60 is
        // 86400 seconds, midnight of the following day.
        if (hour > 23 || minute > 59 || second > 60) return std::nullopt;
        return (std::int64_t(hour) * 3600 + minute * 60 + second) * kMicrosecondsPerSecond + microsecond;
    }

    std::string_view text_;
    bool precise_;
    std::size_t pos_ = 0;
};

}  // namespace

double DateSerial(int year, int month, int day) {
    // Counting months from year 0 lets any month number roll into the years: month 14 of 2024 is
    // 24301, which splits into year 2025 and month 2. Day 31 of that February then becomes 3 March
    // 2025.
    const std::int64_t months = std::int64_t(year) * 12 + (month - 1);
    // Rounds down for negative counts too, so the month taken from the remainder stays within 1 to
    // 12.
    const std::int64_t y = months >= 0 ? months / 12 : (months - 11) / 12;
    const double serial =
        std::abs(y) > 32767
            ? kMaxDate + 1
            : static_cast<double>(dayNumber(static_cast<int>(y), static_cast<unsigned>(months - y * 12 + 1), day));
    if (!inDateRange(serial)) raiseRuntimeError(vb_error::kInvalidProcedureCall);
    return serial;
}

// Accepts parts outside their usual ranges: minute 90 gives one and a half hours, and 25 hours
// give a serial above 1.
double TimeSerial(int hour, int minute, int second) {
    return serialFrom(0, std::int64_t(hour) * 3600 + std::int64_t(minute) * 60 + second);
}

double dateFromParts(const DateParts& parts) { return dateFromParts(parts, 0); }

double dateFromParts(const DateParts& parts, int microsecond) {
    // DateSerial raises an error for a date out of range and returns a whole number, so the cast
    // below loses nothing.
    double day = DateSerial(parts.year, parts.month, parts.day);
    return serialFrom(static_cast<std::int64_t>(day), secondsOf(parts) * kMicrosecondsPerSecond + microsecond,
                      kMicrosecondsPerDay);
}

DateParts dateParts(double date) {
    std::int64_t days, seconds;
    splitSerial(date, days, seconds);
    return partsOf(days, seconds);
}

PreciseDateParts preciseDateParts(double date) {
    std::int64_t days, microseconds;
    splitMicroseconds(date, days, microseconds);
    // Divides without rounding, as the remainder is returned beside the parts. For 10:00:00.7 this
    // gives second 0 and 700000 microseconds, where dateParts gives second 1.
    return {partsOf(days, microseconds / kMicrosecondsPerSecond),
            static_cast<int>(microseconds % kMicrosecondsPerSecond)};
}

// The accessors share the rounding of dateParts, so they agree with each other: at 23:59:59.6 on
// 31 December they all describe midnight of 1 January.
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
    // The remainder is shifted to stay positive for days before zero: day -1 gives 6, a Friday.
    int sundayBased = static_cast<int>(((days % 7) + 7) % 7);  // day 0 was a Saturday
    sundayBased = sundayBased == 0 ? 7 : sundayBased;          // 1 Sunday ... 7 Saturday
    // Counts from the chosen first day. For day 2, a Monday, with Monday (2) as the first day, (2
    // - 2 + 7) % 7 + 1 is 1.
    return (sundayBased - firstDayOfWeek + 7) % 7 + 1;
}

double Now() {
    const std::time_t now = chrono::system_clock::to_time_t(chrono::system_clock::now());
    std::tm local{};
    localtime_r(&now, &local);
    // tm counts years from 1900 and months from 0, hence the adjustments. The clock was cut to
    // whole seconds, so the serial holds no fraction of a second.
    return dateFromParts(
        {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec});
}

double Today() { return std::trunc(Now()); }

double TimeNow() {
    // The clock is read once and both terms use that value; two readings around midnight could mix
    // two days.
    double now = Now();
    return now - std::trunc(now);
}

std::string isoDateText(double date) {
    char text[32];
    return std::string(text, putDate(text, dateParts(date)));
}

std::string isoTimeText(double date) {
    char text[32];
    return std::string(text, putTime(text, dateParts(date)));
}

std::string isoDateTimeText(double date) { return dateTimeText(dateParts(date), 'T'); }

std::string preciseDateTimeText(double date) {
    const PreciseDateParts precise = preciseDateParts(date);
    char text[48];
    char* at = putDate(text, precise.parts);
    *at++ = ' ';
    return std::string(text, putFraction(putTime(at, precise.parts), precise.microsecond));
}

// Leaves out the part that says nothing: 1.0 gives "1899-12-31", 1.5 gives "1899-12-31 12:00:00"
// and 0.5 gives "12:00:00". Zero gives "00:00:00", since day 0 is taken to mean a time alone.
std::string dateText(double date) {
    std::int64_t days, microseconds;
    splitHeldMicroseconds(date, days, microseconds);
    const DateParts parts = partsOf(days, microseconds / kMicrosecondsPerSecond);
    char text[48];
    char* at = text;
    if (days != 0) {
        at = putDate(at, parts);
        if (microseconds == 0) return std::string(text, at);
        *at++ = ' ';
    }
    at = putTime(at, parts);
    return std::string(text, putFraction(at, static_cast<int>(microseconds % kMicrosecondsPerSecond)));
}

std::optional<double> parseDate(std::string_view text) {
    // Reads with seconds rounded, so "12:30:45.5" gives 12:30:46. Both unreadable text and a date
    // out of range come back empty, without an error being raised.
    std::optional<double> date = DateReader(text, false).read();
    if (date && !inDateRange(*date)) return std::nullopt;
    return date;
}

std::optional<double> parsePreciseDate(std::string_view text) {
    std::optional<double> date = DateReader(text, true).read();
    if (date && !inDateRange(*date)) return std::nullopt;
    return date;
}

bool IsDate(std::string_view text) { return parseDate(text).has_value(); }

// Uses the same split as dateText, so noise below what the double can hold does not count as a
// time. Zero is both date-only and time-only.
bool isDateOnly(double date) {
    std::int64_t days, microseconds;
    splitHeldMicroseconds(date, days, microseconds);
    return microseconds == 0;
}

bool isTimeOnly(double date) {
    std::int64_t days, microseconds;
    splitHeldMicroseconds(date, days, microseconds);
    return days == 0;
}

}  // namespace automation
