#pragma once
// Dates as VBA keeps them, a Double of days since 30 December 1899 with the time as its
// fraction, and their ISO 8601 texts ("yyyy-mm-dd", "hh:mm:ss", "yyyy-mm-dd hh:mm:ss":
// a date at midnight is written alone, a time alone is on 30 December 1899).

#include <optional>
#include <string>
#include <string_view>

namespace jet::vba {

struct DateParts {
    int year = 1899;
    int month = 12;
    int day = 30;
    int hour = 0;
    int minute = 0;
    int second = 0;
};

double serialFromParts(const DateParts& parts);
DateParts partsFromSerial(double serial);
// The texts CDate accepts: "yyyy-mm-dd" or "yyyy/mm/dd", optionally followed by a blank
// or "T" and a time; a time alone "hh:mm[:ss[.fff]]" with an optional AM or PM.
std::optional<double> parseDate(std::string_view text);
std::string formatDate(double serial);
// 1 to 7, counted from firstDay (1 Sunday ... 7 Saturday; 0 means Sunday).
int weekdayOf(double serial, int firstDay);
// The local date and time now, to the second.
double localNow();
// VBA's date range: 1 January 100 to 31 December 9999.
bool inDateRange(double serial);

}  // namespace jet::vba
