#pragma once
// PostgreSQL's binary COPY form, as both directions of a COPY read and write it: numbers in
// network byte order, dates as days and timestamps as microseconds from 2000-01-01 (the
// proleptic Gregorian calendar), numeric as base-10000 digits.

#include <sql.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

namespace odbc::pg {

// The type numbers (OIDs) of the types whose binary form the library reads or writes.
inline constexpr std::uint32_t kBool = 16, kBytea = 17, kInt8 = 20, kInt2 = 21, kInt4 = 23, kText = 25, kFloat4 = 700,
                               kFloat8 = 701, kBpchar = 1042, kVarchar = 1043, kDate = 1082, kTimestamp = 1114,
                               kNumeric = 1700;

// The signature that starts a binary COPY's data (its flags and header extension follow).
inline constexpr std::string_view kBinarySignature{"PGCOPY\n\xff\r\n\0", 11};

// A number of the form's network byte order at bytes.
template <typename T>
T readBig(const char* bytes) {
    using Unsigned = std::make_unsigned_t<T>;
    Unsigned bits = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i)
        bits = static_cast<Unsigned>((bits << 8) | static_cast<unsigned char>(bytes[i]));
    T value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

struct CivilDate {
    std::int64_t year = 2000;  // 0 is 1 BC, -1 is 2 BC
    unsigned month = 1;
    unsigned day = 1;
};

// Days from 2000-01-01 to the date, and back.
std::int64_t daysFromEpoch(std::int64_t year, std::int64_t month, std::int64_t day);
CivilDate dateOfEpochDays(std::int64_t days);

// A numeric's text as the server writes it ("-12.50", "0", "NaN", "Infinity"): the digits
// after the point as many as its scale says; none for bytes that are no numeric.
std::optional<std::string> numericText(std::string_view bytes);

// A numeric as a whole number of units of its scale, as an exact decimal type holds it
// ("-12.50": 1250 at scale 2, negative): the very digits its text has, read from the
// base-10000 digits without a text between. None for NaN and either infinity, for a scale
// above maxScale or a whole number above maxMantissa, and for bytes that are no numeric.
struct ScaledNumeric {
    unsigned __int128 mantissa = 0;
    int scale = 0;
    bool negative = false;
};
std::optional<ScaledNumeric> scaledNumeric(std::string_view bytes, int maxScale, unsigned __int128 maxMantissa);

// The values as psqlODBC gives them, so that a value read in the binary form cannot be told
// from the driver's.
// A timestamp's microseconds from 2000-01-01: infinity as the last second of 9999, minus
// infinity as the first day of year -9999, and a year before Christ by its number below zero
// (44 BC as -44).
SQL_TIMESTAMP_STRUCT timestampOfMicroseconds(std::int64_t microseconds);
// A date's days from 2000-01-01 as the driver writes the date's text: "YYYY-MM-DD",
// "0000-00-00" for either infinity, and a year before Christ by its number alone.
std::string dateText(std::int32_t days);
// A real (float4) as the driver reads it: from the shortest text that gives the real back,
// which the server writes for it (a real widened to a double would keep digits no text has).
double doubleOfReal(float real);

}  // namespace odbc::pg
