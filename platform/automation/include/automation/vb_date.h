#pragma once
// Automation dates: a double counting days since 30 December 1899, the time of day as its
// fraction (before that day the fraction still counts forward: -1.25 is 29 December 1899,
// 06:00). Texts are ISO 8601: "yyyy-mm-dd", "hh:mm:ss" and "yyyy-mm-dd hh:mm:ss".

#include <optional>
#include <string>
#include <string_view>

namespace automation {

inline constexpr double kMinDate = -657434.0;            // 1 January 100
inline constexpr double kMaxDate = 2958465.99998842593;  // 31 December 9999, 23:59:59

// Within VB's date range, once rounded to the second.
inline bool inDateRange(double date) { return date >= kMinDate && date < kMaxDate + 0.5 / 86400; }

struct DateParts {
    int year = 1899, month = 12, day = 30;
    int hour = 0, minute = 0, second = 0;
};

// DateSerial and TimeSerial carry months, days, hours... beyond their range into the next
// larger part, as VB does (month 13 of 2004 is January 2005).
double DateSerial(int year, int month, int day);
double TimeSerial(int hour, int minute, int second);
double dateFromParts(const DateParts& parts);
// The parts of a date, rounded to the nearest second.
DateParts dateParts(double date);

// A date to the microsecond: a double of a date before 2079 holds its microseconds exactly,
// one up to the year 9999 the nearest 40 microseconds.
inline constexpr int kMicrosecondsPerSecond = 1000000;
struct PreciseDateParts {
    DateParts parts;      // to the whole second before the date
    int microsecond = 0;  // 0 to 999,999 after it
};
double dateFromParts(const DateParts& parts, int microsecond);
PreciseDateParts preciseDateParts(double date);

int Year(double date);
int Month(double date);
int Day(double date);
int Hour(double date);
int Minute(double date);
int Second(double date);
// 1 to 7 counting from firstDayOfWeek (1 Sunday ... 7 Saturday; 0, the system's first day,
// is Sunday).
int Weekday(double date, int firstDayOfWeek = 1);

double Now();      // local date and time, whole seconds
double Today();    // VB Date: today at midnight
double TimeNow();  // VB Time: the time of day on 30 December 1899

// The general date text: the date alone at midnight, the time alone on 30 December 1899, and a
// fraction of a second as preciseDateTimeText writes it: never rounded into the next second.
std::string dateText(double date);
// "yyyy-mm-ddThh:mm:ss": the date-time form of the XML rowset files.
std::string isoDateTimeText(double date);
std::string isoDateText(double date);  // "yyyy-mm-dd"
std::string isoTimeText(double date);  // "hh:mm:ss"
// "yyyy-mm-dd hh:mm:ss" and, for a date with a fraction of a second, "." and its digits to the
// microsecond without trailing zeros: a date as texts store it without loss.
std::string preciseDateTimeText(double date);

// Reads a date, a time or both: "yyyy-mm-dd" (or with "/"), "hh:mm[:ss[.fff]]" with an
// optional AM or PM, and the two joined by blanks or "T". nullopt when the text is no date.
std::optional<double> parseDate(std::string_view text);
// Reads a date as parseDate does, keeping the fraction of the seconds (to the microsecond)
// that parseDate rounds to the nearest second.
std::optional<double> parsePreciseDate(std::string_view text);
bool IsDate(std::string_view text);
inline bool IsDate(const std::string& text) { return IsDate(std::string_view(text)); }
inline bool IsDate(const char* text) { return IsDate(std::string_view(text)); }

bool isDateOnly(double date);  // the time of day is midnight, to the microsecond
bool isTimeOnly(double date);  // the date is 30 December 1899, to the microsecond

}  // namespace automation
