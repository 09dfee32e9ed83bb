/*
 * Decodes PostgreSQL's binary values into text, numbers and ODBC structures. Dates and timestamps
 * count from 2000-01-01 and share a pair of calendar functions, each the inverse of the other.
 * Numerics are checked by numericParts and then become decimal text or a scaled 128-bit integer;
 * malformed bytes give nullopt.
 */
#include "odbc/pg_binary.h"

#include <charconv>
#include <cstdio>
#include <limits>

namespace odbc::pg {

// Counts years from March, so that a leap day comes last, in eras of 400 years or 146097 days.
// 2000-01-01 belongs to year 1999 of that count: era 4, year 399 in it, day 306 of the year, in
// all 584388 + 146037 - 730425 = 0.
std::int64_t daysFromEpoch(std::int64_t year, std::int64_t month, std::int64_t day) {
    year -= month <= 2 ? 1 : 0;
    // Division rounds toward zero; taking off 399 first makes it round down, so year -1 falls in
    // era -1.
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const std::int64_t yearOfEra = year - era * 400;
    const std::int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 730425;  // 730425: days from 0000-03-01 to 2000-01-01
}

// Day 0 leads back through era 4, day 146037 in it, year 399 and day 306 to month 10 from March,
// which is January 2000.
CivilDate dateOfEpochDays(std::int64_t days) {
    const std::int64_t z = days + 730425;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t dayOfEra = z - era * 146097;
    // Takes out the leap days before dividing by 365: one for each 1460 days, given back for each
    // century of 36524, and one more on the era's last day.
    const std::int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const std::int64_t shifted = (5 * dayOfYear + 2) / 153;  // months from March
    CivilDate date;
    date.day = static_cast<unsigned>(dayOfYear - (153 * shifted + 2) / 5 + 1);
    date.month = static_cast<unsigned>(shifted < 10 ? shifted + 3 : shifted - 9);
    date.year = yearOfEra + era * 400 + (date.month <= 2 ? 1 : 0);
    return date;
}

namespace {

// A numeric's header and base-10000 digits, the digit of weight w at index weight - w.
struct NumericParts {
    // Only a view: the caller's bytes must outlive the parts.
    std::string_view bytes;
    std::int16_t count = 0;
    std::int16_t weight = 0;
    std::uint16_t sign = 0;
    std::int16_t scale = 0;

    // PostgreSQL does not send groups of zeros at either end, so an index outside the stored
    // groups reads as 0.
    int group(int index) const {
        return index >= 0 && index < count ? readBig<std::int16_t>(bytes.data() + 8 + 2 * index) : 0;
    }
};

constexpr std::uint16_t kPositive = 0x0000, kNegative = 0x4000, kNaN = 0xC000, kInfinity = 0xD000,
                        kMinusInfinity = 0xF000;

std::optional<NumericParts> numericParts(std::string_view bytes) {
    if (bytes.size() < 8) return std::nullopt;
    NumericParts parts{bytes, readBig<std::int16_t>(bytes.data()), readBig<std::int16_t>(bytes.data() + 2),
                       readBig<std::uint16_t>(bytes.data() + 4), readBig<std::int16_t>(bytes.data() + 6)};
    // The size must match the count exactly, which keeps group within the bytes.
    if (parts.count < 0 || parts.scale < 0 || bytes.size() != 8 + 2 * static_cast<std::size_t>(parts.count))
        return std::nullopt;
    switch (parts.sign) {
    case kPositive:
    case kNegative:
    case kNaN:
    case kInfinity:
    case kMinusInfinity: return parts;
    default: return std::nullopt;
    }
}

}  // namespace

std::optional<std::string> numericText(std::string_view bytes) {
    const std::optional<NumericParts> parts = numericParts(bytes);
    if (!parts) return std::nullopt;
    switch (parts->sign) {
    case kNaN: return "NaN";
    case kInfinity: return "Infinity";
    case kMinusInfinity: return "-Infinity";
    default: break;
    }
    std::string text = parts->sign == kNegative ? "-" : "";
    // The groups before the point: those of weights weight down to 0.
    if (parts->weight < 0) {
        text += '0';
    } else {
        // Only the first group goes without leading zeros: 12345.678 arrives as 1, 2345, 6780 with
        // weight 1 and scale 3, and its first two groups give "12345".
        for (int w = 0; w <= parts->weight; ++w) {
            char digits[8];
            std::snprintf(digits, sizeof digits, w == 0 ? "%d" : "%04d", parts->group(w));
            text += digits;
        }
    }
    if (parts->scale > 0) {
        text += '.';
        // Group index of the first group after the point.
        int index = parts->weight + 1;
        std::string fraction;
        // A weight of -2 starts the index at -1, so 0.00001234 gets "0000" before its stored
        // "1234". Digits beyond the scale are cut afterwards: "6780" with scale 3 becomes "678".
        while (static_cast<int>(fraction.size()) < parts->scale) {
            char digits[8];
            std::snprintf(digits, sizeof digits, "%04d", parts->group(index++));
            fraction += digits;
        }
        fraction.resize(static_cast<std::size_t>(parts->scale));
        text += fraction;
    }
    return text;
}

// Refuses what the caller cannot hold: NaN, the infinities, a scale above maxScale or a mantissa
// above maxMantissa.
std::optional<ScaledNumeric> scaledNumeric(std::string_view bytes, int maxScale, unsigned __int128 maxMantissa) {
    const std::optional<NumericParts> parts = numericParts(bytes);
    if (!parts || (parts->sign != kPositive && parts->sign != kNegative) || parts->scale > maxScale)
        return std::nullopt;
    ScaledNumeric number{0, parts->scale, parts->sign == kNegative};
    // Digits are taken while the whole number stays within maxMantissa, which leaves room in
    // 128 bits for the next four.
    const auto take = [&](int group, unsigned __int128 factor) {
        number.mantissa = number.mantissa * factor + static_cast<unsigned>(group);
        return number.mantissa <= maxMantissa;
    };
    for (int w = 0; w <= parts->weight; ++w)
        if (!take(parts->group(w), 10000)) return std::nullopt;
    // The digits after the point, as many as the scale: the last group's first ones.
    static constexpr int kPowers[] = {1, 10, 100, 1000, 10000};
    int index = parts->weight + 1;
    // For 12345.678 the mantissa is 12345 by now and 3 digits are left, so 6780 / 10 = 678 is
    // added to 12345 * 1000, which gives 12345678 with scale 3.
    for (int left = parts->scale; left > 0; left -= 4) {
        const int digits = left < 4 ? left : 4;
        if (!take(parts->group(index++) / kPowers[4 - digits], kPowers[digits])) return std::nullopt;
    }
    return number;
}

SQL_TIMESTAMP_STRUCT timestampOfMicroseconds(std::int64_t microseconds) {
    // The two ends of the 64-bit range are PostgreSQL's infinities, shown here as the ends of a
    // calendar with four-digit years.
    if (microseconds == std::numeric_limits<std::int64_t>::max()) return {9999, 12, 31, 23, 59, 59, 0};
    if (microseconds == std::numeric_limits<std::int64_t>::min()) return {-9999, 1, 1, 0, 0, 0, 0};
    constexpr std::int64_t kDay = 86400LL * 1000000;
    std::int64_t days = microseconds / kDay;
    std::int64_t time = microseconds % kDay;
    // A moment before 2000 belongs to the day it falls in: for -1 the time becomes 86399999999 and
    // the day -1, which is 1999-12-31 23:59:59.999999.
    if (time < 0) {
        time += kDay;
        --days;
    }
    const CivilDate date = dateOfEpochDays(days);
    const std::int64_t seconds = time / 1000000;
    // The result has no year 0: 0 becomes -1 and -1 becomes -2. The fraction is in nanoseconds,
    // hence the factor 1000.
    return SQL_TIMESTAMP_STRUCT{static_cast<SQLSMALLINT>(date.year <= 0 ? date.year - 1 : date.year),
                                static_cast<SQLUSMALLINT>(date.month),
                                static_cast<SQLUSMALLINT>(date.day),
                                static_cast<SQLUSMALLINT>(seconds / 3600),
                                static_cast<SQLUSMALLINT>(seconds / 60 % 60),
                                static_cast<SQLUSMALLINT>(seconds % 60),
                                static_cast<SQLUINTEGER>(time % 1000000 * 1000)};
}

std::string dateText(std::int32_t days) {
    // The ends of the 32-bit range are the infinite dates, which have no calendar day.
    if (days == std::numeric_limits<std::int32_t>::max() || days == std::numeric_limits<std::int32_t>::min())
        return "0000-00-00";
    const CivilDate date = dateOfEpochDays(days);
    char text[32];
    std::snprintf(text, sizeof text, "%04lld-%02u-%02u",
                  static_cast<long long>(date.year <= 0 ? 1 - date.year : date.year), date.month, date.day);
    return text;
}

// Goes through the shortest text that reads back as the same float, so 0.1f becomes 0.1 and not
// 0.10000000149011612.
double doubleOfReal(float real) {
    char text[32];
    const auto written = std::to_chars(text, text + sizeof text, real);
    double value = real;
    std::from_chars(text, written.ptr, value);
    return value;
}

}  // namespace odbc::pg
