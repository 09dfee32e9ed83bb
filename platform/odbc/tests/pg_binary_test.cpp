// Values of PostgreSQL's binary COPY form read without a server: each case holds the bytes that
// PostgreSQL 15 sent for the literal in its comment (COPY (SELECT literal) TO STDOUT (FORMAT
// binary)), and what the server's text of it says, or psqlODBC gives for it.

#include "odbc/pg_binary.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace {

namespace pg = odbc::pg;
using namespace std::string_view_literals;
using namespace std::string_literals;

// The number of bytes picks the type to read. It has to be the signed type of that width: 80 00
// read as int16 is -32768, but would be 32768 if it were widened without its sign.
TEST(PgBinaryTest, IntegersInNetworkByteOrder) {
    struct Case {
        std::string_view bytes;
        std::int64_t value;
    };
    const Case cases[] = {
        {"\x80\x00"sv, -32768},                             // '-32768'::int2
        {"\x7f\xff"sv, 32767},                              // '32767'::int2
        {"\x80\x00\x00\x00"sv, -2147483648LL},              // '-2147483648'::int4
        {"\x7f\xff\xff\xff\xff\xff\xff\xff"sv, INT64_MAX},  // '9223372036854775807'::int8
        {"\x80\x00\x00\x00\x00\x00\x00\x00"sv, INT64_MIN},  // '-9223372036854775808'::int8
        {"\xff\xff\xff\xff\xff\xff\xff\xff"sv, -1},         // '-1'::int8
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        const char* bytes = c.bytes.data();
        switch (c.bytes.size()) {
        case 2: EXPECT_EQ(pg::readBig<std::int16_t>(bytes), c.value); break;
        case 4: EXPECT_EQ(pg::readBig<std::int32_t>(bytes), c.value); break;
        default: EXPECT_EQ(pg::readBig<std::int64_t>(bytes), c.value); break;
        }
    }
}

// A float4 has to come out as the double nearest to its decimal text, not as the float widened. 3d
// cc cc cd widened directly is about 0.10000000149, while the server writes 0.1 and the driver
// reads that, so doubleOfReal must give exactly 0.1. A float8 needs no such step: its bits are the
// double.
TEST(PgBinaryTest, RealsAndDoublesAsTheDriverReadsThem) {
    struct Case {
        std::string_view bytes;
        double value;  // as the driver reads the server's text
    };
    const Case cases[] = {
        {"\x3d\xcc\xcc\xcd"sv, 0.1},                                      // '0.1'::float4
        {"\xff\x7f\xff\xff"sv, -3.4028235e38},                            // '-3.4028235e38'::float4
        {"\x00\x00\x00\x01"sv, 1e-45},                                    // '1e-45'::float4
        {"\x3f\xb9\x99\x99\x99\x99\x99\x9a"sv, 0.1},                      // '0.1'::float8
        {"\xff\xef\xff\xff\xff\xff\xff\xff"sv, -1.7976931348623157e308},  // '-1.7976931348623157e308'::float8
        {"\x00\x00\x00\x00\x00\x00\x00\x01"sv, 5e-324},                   // '5e-324'::float8
        {"\x7f\xf0\x00\x00\x00\x00\x00\x00"sv, HUGE_VAL},                 // 'Infinity'::float8
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        const double read = c.bytes.size() == 4
                                ? pg::doubleOfReal(std::bit_cast<float>(pg::readBig<std::uint32_t>(c.bytes.data())))
                                : std::bit_cast<double>(pg::readBig<std::uint64_t>(c.bytes.data()));
        EXPECT_EQ(read, c.value);
    }
    // 'NaN'::float8
    EXPECT_TRUE(std::isnan(std::bit_cast<double>(pg::readBig<std::uint64_t>("\x7f\xf8\x00\x00\x00\x00\x00\x00"))));
}

// A numeric is four 16-bit fields (count of digit groups, weight of the first group, sign, scale),
// then groups of four decimal digits, each worth its value times a power of 10000. For -0.50 the
// count is 1, the weight -1, the sign 0x4000, the scale 2 and the group 5000: 5000 / 10000 is 0.5,
// written with two decimals. Zero groups at the end are not sent, so 10000 is the lone group 1 at
// weight 1.
TEST(PgBinaryTest, NumericsAsTheServerWritesThem) {
    struct Case {
        std::string_view bytes;
        const char* text;
    };
    // The sv suffix matters: it takes the length from the literal, whereas a plain C string would
    // end at its first zero byte.
    const Case cases[] = {
        {"\x00\x00\x00\x00\xc0\x00\x00\x00"sv, "NaN"},            // 'NaN'::numeric
        {"\x00\x00\x00\x00\xd0\x00\x00\x20"sv, "Infinity"},       // 'Infinity'::numeric
        {"\x00\x00\x00\x00\xf0\x00\x00\x20"sv, "-Infinity"},      // '-Infinity'::numeric
        {"\x00\x00\x00\x00\x00\x00\x00\x00"sv, "0"},              // '0'::numeric
        {"\x00\x00\x00\x00\x00\x00\x00\x02"sv, "0.00"},           // '0.00'::numeric(12,2)
        {"\x00\x01\xff\xff\x40\x00\x00\x02\x13\x88"sv, "-0.50"},  // '-0.5'::numeric(12,2)
        {"\x00\x04\x00\x02\x00\x00\x00\x02\x00\x0c\x0d\x80\x1e\xd2\x04\xb0"sv,
         "1234567890.12"},                                        // '1234567890.12'::numeric(12,2)
        {"\x00\x01\x00\x00\x40\x00\x00\x02\x00\x07"sv, "-7.00"},  // '-7'::numeric(12,2)
        {"\x00\x0b\x00\x07\x00\x00\x00\x09\x00\x0c\x0d\x80\x1e\xd2\x04\xd2\x16\x2e\x23\x34\x0d\x80\x1e\xd2\x04\xd2\x16"
         "\x2e\x23\x28"sv,
         "123456789012345678901234567890.123456789"},
        {"\x00\x01\xff\xfb\x00\x00\x00\x14\x00\x01"sv, "0.00000000000000000001"},  // '1e-20'::numeric
        {"\x00\x01\xff\xff\x40\x00\x00\x06\x00\x01"sv, "-0.000100"},               // '-0.000100'::numeric
        {"\x00\x01\x00\x01\x00\x00\x00\x00\x00\x01"sv, "10000"},                   // '10000'::numeric
        {"\x00\x02\x00\x00\x00\x00\x00\x01\x00\x01\x13\x88"sv, "1.5"},             // '1.5'::numeric
        {"\x00\x01\xff\xf9\x00\x00\x00\x19\x03\xe8"sv,
         "0.0000000000000000000000001"},  // '0.0000000000000000000000001'::numeric(30,25)
        {"\x00\x03\x00\x01\x00\x00\x00\x19\x00\x01\x09\x29\x1a\x85"sv,
         "12345.6789000000000000000000000"},                           // '12345.6789'::numeric(30,25)
        {"\x00\x01\x00\x02\x40\x00\x00\x00\x00\x01"sv, "-100000000"},  // '-100000000'::numeric
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(pg::numericText(c.bytes), std::optional<std::string>(c.text));
    }
    // Bytes that are no numeric: cut short, more digits than they hold, an unknown sign.
    for (const std::string_view bytes : {"\x00\x00\x00\x00\x00\x00\x00"sv, "\x00\x02\x00\x00\x00\x00\x00\x01\x00\x01"sv,
                                         "\x00\x00\x00\x00\x12\x34\x00\x00"sv}) {
        // The first is one byte short of the eight-byte header, the second announces two groups
        // and holds one, and the third has the sign 0x1234.
        EXPECT_EQ(pg::numericText(bytes), std::nullopt);
    }
}

// A numeric's bytes from its parts, as the server lays them out.
std::string numericBytes(std::int16_t weight, std::uint16_t sign, std::int16_t scale,
                         std::initializer_list<std::int16_t> groups) {
    std::string bytes;
    // High byte first, as the server sends it. A negative weight goes through its unsigned form,
    // so -1 becomes ff ff.
    const auto put = [&](std::uint16_t value) {
        bytes += static_cast<char>(value >> 8);
        bytes += static_cast<char>(value & 0xff);
    };
    // The count comes from the groups themselves, so this helper cannot make a value that is cut
    // short; the table below writes that one out by hand.
    put(static_cast<std::uint16_t>(groups.size()));
    put(static_cast<std::uint16_t>(weight));
    put(sign);
    put(static_cast<std::uint16_t>(scale));
    for (const std::int16_t group : groups) put(static_cast<std::uint16_t>(group));
    return bytes;
}

// The standard library's to_string takes no 128-bit integer. Digits come lowest first and are put
// in front, so 700 yields 0, 0, 7; the do loop runs once even for zero, which gives "0" rather
// than an empty text.
std::string digitsOf(unsigned __int128 value) {
    std::string digits;
    do {
        digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(value % 10)));
        value /= 10;
    } while (value != 0);
    return digits;
}

// The number is the mantissa divided by ten to the power of the scale, with the sign kept apart:
// -7 at scale 2 is 700, 2 and true. Digits past the scale are dropped, so groups 1 and 2345 at
// scale 3 give 1234. What does not fit the limits must be refused, not wrapped or rounded.
TEST(PgBinaryTest, NumericsAsWholeNumbersOfTheirScale) {
    // The one is widened before the shift, since shifting a plain int by 96 bits is undefined. The
    // result, 79228162514264337593543950335, is the last value accepted in the table; the next one
    // up is refused.
    constexpr unsigned __int128 kMax96 = (static_cast<unsigned __int128>(1) << 96) - 1;
    struct Case {
        std::string bytes;
        // With nullptr, the scale and sign of the case are not looked at.
        const char* mantissa;  // nullptr: not held within 96 bits and a scale of 28
        int scale;
        bool negative;
    };
    const Case cases[] = {
        {numericBytes(0, 0x0000, 0, {}), "0", 0, false},       // '0'::numeric
        {numericBytes(0, 0x0000, 2, {}), "0", 2, false},       // '0.00'::numeric(12,2)
        {numericBytes(-1, 0x4000, 2, {5000}), "50", 2, true},  // '-0.5'::numeric(12,2)
        {numericBytes(2, 0x0000, 2, {12, 3456, 7890, 1200}), "123456789012", 2, false},
        {numericBytes(0, 0x4000, 2, {7}), "700", 2, true},          // '-7'::numeric(12,2)
        {numericBytes(-5, 0x0000, 20, {1}), "1", 20, false},        // '1e-20'::numeric
        {numericBytes(-1, 0x4000, 6, {1}), "100", 6, true},         // '-0.000100'::numeric
        {numericBytes(1, 0x0000, 0, {1}), "10000", 0, false},       // '10000'::numeric
        {numericBytes(0, 0x0000, 1, {1, 5000}), "15", 1, false},    // '1.5'::numeric
        {numericBytes(0, 0x0000, 3, {1, 2345}), "1234", 3, false},  // a digit group cut by the scale
        {numericBytes(-7, 0x0000, 28, {1}), "1", 28, false},        // 1e-28, the finest a Decimal holds
        {numericBytes(7, 0x0000, 0, {7, 9228, 1625, 1426, 4337, 5935, 4395, 335}), "79228162514264337593543950335", 0,
         false},  // the largest a Decimal holds
        {numericBytes(7, 0x0000, 0, {7, 9228, 1625, 1426, 4337, 5935, 4395, 336}), nullptr, 0, false},
        {numericBytes(40, 0x0000, 0, {1}), nullptr, 0, false},             // 1e160
        {numericBytes(-8, 0x0000, 29, {1000}), nullptr, 0, false},         // 1e-29: rounded by a Decimal
        {numericBytes(0, 0xC000, 0, {}), nullptr, 0, false},               // NaN
        {numericBytes(0, 0xD000, 0, {}), nullptr, 0, false},               // Infinity
        {numericBytes(0, 0x1234, 0, {}), nullptr, 0, false},               // no numeric
        {"\x00\x02\x00\x00\x00\x00\x00\x01\x00\x01"s, nullptr, 0, false},  // cut short
    };
    for (const Case& c : cases) {
        // Named by its text because the bytes are unreadable in a failure message; NaN and the
        // infinities have a text although they have no mantissa.
        SCOPED_TRACE(pg::numericText(c.bytes).value_or("no numeric"));
        const std::optional<pg::ScaledNumeric> number = pg::scaledNumeric(c.bytes, 28, kMax96);
        // Has to be an ASSERT: a number where none is expected would otherwise have its digits
        // compared with a null pointer.
        ASSERT_EQ(number.has_value(), c.mantissa != nullptr);
        if (!number) continue;
        EXPECT_EQ(digitsOf(number->mantissa), c.mantissa);
        EXPECT_EQ(number->scale, c.scale);
        EXPECT_EQ(number->negative, c.negative);
    }
}

// A date is a signed count of days from 2000-01-01. 00 00 22 79 is 8825: 8766 days to 2024-01-01,
// six leap days among them, and 59 more to 29 February. The text carries no era, so 44 BC reads as
// "0044", while the date counts it as year -43. The largest and smallest counts stand for the
// infinities.
TEST(PgBinaryTest, DatesAsTheDriverWritesTheirText) {
    struct Case {
        std::string_view bytes;
        const char* text;
        pg::CivilDate date;  // the proleptic date, year 0 being 1 BC; unused for the infinities
    };
    const Case cases[] = {
        {"\x00\x00\x22\x79"sv, "2024-02-29", {2024, 2, 29}},   // '2024-02-29'::date
        {"\xff\xff\x71\x54"sv, "1900-01-01", {1900, 1, 1}},    // '1900-01-01'::date
        {"\xff\xf4\x9d\x7b"sv, "0044-03-15", {-43, 3, 15}},    // '0044-03-15 BC'::date
        {"\x00\x2c\x95\xd3"sv, "9999-12-31", {9999, 12, 31}},  // '9999-12-31'::date
        {"\x00\x00\x00\x00"sv, "2000-01-01", {2000, 1, 1}},    // '2000-01-01'::date
        {"\xff\xff\xff\xff"sv, "1999-12-31", {1999, 12, 31}},  // '1999-12-31'::date
        {"\x7f\xff\xff\xff"sv, "0000-00-00", {}},              // 'infinity'::date
        {"\x80\x00\x00\x00"sv, "0000-00-00", {}},              // '-infinity'::date
    };
    for (const Case& c : cases) {
        const auto days = pg::readBig<std::int32_t>(c.bytes.data());
        SCOPED_TRACE(days);
        EXPECT_EQ(pg::dateText(days), c.text);
        // An infinity has no calendar date that could be turned back into days.
        if (std::string_view(c.text) == "0000-00-00") continue;
        // the days the write direction sends for the date
        EXPECT_EQ(pg::daysFromEpoch(c.date.year, c.date.month, c.date.day), days);
    }
}

// A timestamp is a signed count of microseconds from 2000-01-01 00:00:00, and the fraction is in
// nanoseconds. The count -1 has to land on the last microsecond of 1999, with fraction 999999000,
// so the split into day and time must round down, not towards zero. Here 44 BC is year -44, unlike
// the -43 of the dates above, and the infinities become the two ends of the range from year -9999
// to 9999.
TEST(PgBinaryTest, TimestampsAsTheDriverGivesThem) {
    struct Case {
        std::string_view bytes;
        SQL_TIMESTAMP_STRUCT stamp;
    };
    const Case cases[] = {
        {"\x00\x02\xb5\x83\x41\x6e\x1d\x20"sv, {2024, 2, 29, 12, 34, 56, 500000000}},   // '2024-02-29 12:34:56.5'
        {"\xff\xff\xff\xff\xff\xff\xff\xff"sv, {1999, 12, 31, 23, 59, 59, 999999000}},  // '1999-12-31 23:59:59.999999'
        {"\x00\x00\x00\x00\x00\x00\x00\x01"sv, {2000, 1, 1, 0, 0, 0, 1000}},            // '2000-01-01 00:00:00.000001'
        {"\xff\xf4\xc9\xc6\x40\x5c\xc0\x00"sv, {1899, 12, 30, 0, 0, 0, 0}},             // '1899-12-30 00:00:00'
        {"\xff\x2b\x01\x06\x7c\x0c\x69\x50"sv, {100, 3, 1, 1, 2, 3, 250000000}},        // '0100-03-01 01:02:03.25'
        {"\xff\x1a\xf9\xe8\xfb\x46\xd0\x00"sv, {-44, 3, 15, 12, 0, 0, 0}},              // '0044-03-15 12:00:00 BC'
        {"\x7f\xff\xff\xff\xff\xff\xff\xff"sv, {9999, 12, 31, 23, 59, 59, 0}},          // 'infinity'
        {"\x80\x00\x00\x00\x00\x00\x00\x00"sv, {-9999, 1, 1, 0, 0, 0, 0}},              // '-infinity'
    };
    for (const Case& c : cases) {
        const auto microseconds = pg::readBig<std::int64_t>(c.bytes.data());
        SCOPED_TRACE(microseconds);
        const SQL_TIMESTAMP_STRUCT read = pg::timestampOfMicroseconds(microseconds);
        // SQL_TIMESTAMP_STRUCT is a plain C struct without an equality operator, so the fields are
        // compared singly, which also shows which one is off.
        EXPECT_EQ(read.year, c.stamp.year);
        EXPECT_EQ(read.month, c.stamp.month);
        EXPECT_EQ(read.day, c.stamp.day);
        EXPECT_EQ(read.hour, c.stamp.hour);
        EXPECT_EQ(read.minute, c.stamp.minute);
        EXPECT_EQ(read.second, c.stamp.second);
        EXPECT_EQ(read.fraction, c.stamp.fraction);
    }
}

}  // namespace
