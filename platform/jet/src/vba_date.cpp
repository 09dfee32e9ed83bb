/*
 * Converts between calendar fields, serial day numbers and ISO texts. All of it goes through a
 * count of days from 1970-01-01: daysFromCivil and civilFromDays turn fields into that count and
 * back, and kEpochOffset shifts it to the base of a serial. parseDate collects fields with two
 * part parsers that share one read position, then hands them to serialFromParts; formatDate goes
 * the other way through partsFromSerial. A text that does not fit gives nullopt.
 */
#include "vba_date.h"

#include <cmath>
#include <cstdio>
#include <ctime>

#include "vba_text.h"

namespace jet::vba {
namespace {

// Days from 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm).
long long daysFromCivil(long long y, unsigned m, unsigned d) {
    // Years are counted from March, so January and February belong to the year before and a leap
    // day comes last, where it shifts no other month.
    y -= m <= 2;
    // Rounds down for negative years too, which keeps yoe within 0 to 399.
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // The -3 wraps as unsigned and the sum wraps back. For 30 December the shifted month is 9,
    // giving (153 * 9 + 2) / 5 + 29 = 304 days since 1 March.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long long>(doe) - 719468;
}

void civilFromDays(long long z, int& y, int& m, int& d) {
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // Takes the leap days out before dividing by 365; the last term keeps the final day of a
    // 400-year cycle in year 399 instead of 400.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(static_cast<long long>(yoe) + era * 400 + (m <= 2));
}

// This is -25569, so 1 January 1970 has the serial 25569.
const long long kEpochOffset = daysFromCivil(1899, 12, 30);

bool validDay(int y, int m, int d) {
    static const int lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month must be checked before it indexes lengths.
    if (m < 1 || m > 12 || d < 1) return false;
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return d <= lengths[m - 1] + (m == 2 && leap ? 1 : 0);
}

// Reads up to maxDigits digits; false when there is none.
bool readNumber(std::string_view text, std::size_t& i, int maxDigits, int& value) {
    value = 0;
    int digits = 0;
    while (i < text.size() && digits < maxDigits && text[i] >= '0' && text[i] <= '9') {
        value = value * 10 + (text[i] - '0');
        ++i, ++digits;
    }
    return digits > 0;
}

bool parseDatePart(std::string_view text, std::size_t& i, DateParts& parts) {
    int y = 0, m = 0, d = 0;
    const std::size_t start = i;
    // Exactly four digits are required, so "12:30" fails here and parseDate can try it as a time.
    if (!readNumber(text, i, 4, y) || i - start != 4 || i >= text.size()) return false;
    const char separator = text[i];
    if (separator != '-' && separator != '/') return false;
    ++i;
    if (!readNumber(text, i, 2, m) || i >= text.size() || text[i] != separator) return false;
    ++i;
    if (!readNumber(text, i, 2, d) || !validDay(y, m, d)) return false;
    parts.year = y, parts.month = m, parts.day = d;
    return true;
}

bool parseTimePart(std::string_view text, std::size_t& i, DateParts& parts) {
    int h = 0, mi = 0, s = 0;
    if (!readNumber(text, i, 2, h) || i >= text.size() || text[i] != ':') return false;
    ++i;
    if (!readNumber(text, i, 2, mi)) return false;
    if (i < text.size() && text[i] == ':') {
        ++i;
        if (!readNumber(text, i, 2, s)) return false;
        if (i < text.size() && text[i] == '.') {
            ++i;
            int fraction = 0;
            // The fraction is checked and then dropped; up to nine digits fit an int.
            if (!readNumber(text, i, 9, fraction)) return false;
        }
    }
    // j looks past the blanks; i moves on only when a marker follows.
    std::size_t j = i;
    while (j < text.size() && text[j] == ' ') ++j;
    const std::string_view rest = text.substr(j);
    auto isMarker = [&](char first) {
        return rest.size() >= 2 && (rest[0] | 0x20) == first && (rest[1] | 0x20) == 'm';
    };
    if (isMarker('a') || isMarker('p')) {
        if (h < 1 || h > 12) return false;
        // 12 AM becomes 0, 12 PM stays 12 and 1 PM becomes 13.
        h = h % 12 + (isMarker('p') ? 12 : 0);
        i = j + 2;
    }
    if (h > 23 || mi > 59 || s > 59) return false;
    parts.hour = h, parts.minute = mi, parts.second = s;
    return true;
}

}  // namespace

double serialFromParts(const DateParts& p) {
    const double days = static_cast<double>(daysFromCivil(p.year, static_cast<unsigned>(p.month),
                                                          static_cast<unsigned>(p.day)) - kEpochOffset);
    // For 29 December 1899 06:00, days is -1 and time 0.25, giving -1.25. Adding them would give
    // -0.75, which reads back as 18:00 on the 30th.
    const double time = (p.hour * 3600.0 + p.minute * 60.0 + p.second) / 86400.0;
    // Before 30 December 1899 the time still counts forwards (VBA keeps it as a positive fraction).
    return days < 0 ? days - time : days + time;
}

DateParts partsFromSerial(double serial) {
    // Truncates rather than floors, so -1.25 splits into day -1 and 0.25, the counterpart of
    // serialFromParts.
    double whole = std::trunc(serial);
    long long seconds = std::llround(std::fabs(serial - whole) * 86400.0);
    if (seconds >= 86400) {
        seconds -= 86400;
        whole += serial < 0 ? -1 : 1;
    }
    DateParts parts;
    civilFromDays(static_cast<long long>(whole) + kEpochOffset, parts.year, parts.month, parts.day);
    parts.hour = static_cast<int>(seconds / 3600);
    parts.minute = static_cast<int>(seconds / 60 % 60);
    parts.second = static_cast<int>(seconds % 60);
    return parts;
}

std::optional<double> parseDate(std::string_view text) {
    text = trimSpaces(text);
    DateParts parts;
    std::size_t i = 0;
    const bool hasDate = parseDatePart(text, i, parts);
    if (hasDate) {
        if (i == text.size()) return serialFromParts(parts);
        if (text[i] != ' ' && text[i] != 'T') return std::nullopt;
        ++i;
    } else {
        // A failed date may have moved i, so the time is read from the start again.
        i = 0;
        parts = DateParts{};
    }
    // The part parsers stop at the first character they cannot use, so leftovers have to be
    // refused here.
    if (!parseTimePart(text, i, parts) || i != text.size()) return std::nullopt;
    return serialFromParts(parts);
}

std::string formatDate(double serial) {
    const DateParts p = partsFromSerial(serial);
    // Serial 0 is both timeOnly and dateOnly, and is written as a date.
    const bool timeOnly = p.year == 1899 && p.month == 12 && p.day == 30;
    const bool dateOnly = p.hour == 0 && p.minute == 0 && p.second == 0;
    char buffer[32];
    if (timeOnly && !dateOnly)
        std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d", p.hour, p.minute, p.second);
    else if (dateOnly)
        std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", p.year, p.month, p.day);
    else
        std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d", p.year, p.month, p.day, p.hour,
                      p.minute, p.second);
    return buffer;
}

int weekdayOf(double serial, int firstDay) {
    if (firstDay == 0) firstDay = 1;
    // The remainder of a negative count is negative, hence the second + 7 below: serial -8 gives
    // (-2 + 7) % 7 + 1 = 6, a Friday.
    const long long days = static_cast<long long>(std::trunc(serial));
    // 30 December 1899 was a Saturday (7).
    const int sundayBased = static_cast<int>(((days + 6) % 7 + 7) % 7) + 1;
    return (sundayBased - firstDay + 7) % 7 + 1;
}

double localNow() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return serialFromParts({local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                            local.tm_sec});
}

// The upper bound is exclusive so that 31 December 9999, serial 2958465, can carry a time.
bool inDateRange(double serial) { return serial >= -657434.0 && serial < 2958466.0; }

}  // namespace jet::vba
