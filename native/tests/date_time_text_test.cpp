// Date, time and timestamp texts.

#include <gtest/gtest.h>

#include "date_time_text.h"

namespace vumo {
namespace {

// The casts are needed because brace initialisation refuses to narrow an int that is not a
// constant. The fraction counts nanoseconds, so 500000000 is half a second.
SQL_TIMESTAMP_STRUCT stamp(int y, int mo, int d, int h, int mi, int s, unsigned fraction = 0) {
    return SQL_TIMESTAMP_STRUCT{static_cast<SQLSMALLINT>(y),
                                static_cast<SQLUSMALLINT>(mo),
                                static_cast<SQLUSMALLINT>(d),
                                static_cast<SQLUSMALLINT>(h),
                                static_cast<SQLUSMALLINT>(mi),
                                static_cast<SQLUSMALLINT>(s),
                                fraction};
}

// An empty text stands for a value that has no valid date or time.
struct StampCase {
    SQL_TIMESTAMP_STRUCT value;
    const char* text;
};

// GoogleTest calls this to show the parameter; the quotes keep the cases with an empty text
// visible.
void PrintTo(const StampCase& c, std::ostream* out) { *out << '"' << c.text << '"'; }

class TimestampTextTest : public ::testing::TestWithParam<StampCase> {};

TEST_P(TimestampTextTest, FormatsIsoText) { EXPECT_EQ(timestampText(GetParam().value), GetParam().text); }

// A time of exactly midnight is left out, but a fraction of one millisecond brings it back. The
// day 1899-12-30 stands for no date, so its time is written alone, even 00:00:00. Fractions lose
// their trailing zeros: 123000000 gives .123, while 1 needs all nine digits. 29 February 2023, 31
// April, hour 24, minute 60 and years below 1 give an empty text.
INSTANTIATE_TEST_SUITE_P(
    Values, TimestampTextTest,
    ::testing::Values(StampCase{stamp(2024, 2, 29, 13, 5, 9, 500000000), "2024-02-29 13:05:09.5"},
                      StampCase{stamp(2024, 2, 29, 13, 5, 9, 123000000), "2024-02-29 13:05:09.123"},
                      StampCase{stamp(2024, 2, 29, 13, 5, 9, 1), "2024-02-29 13:05:09.000000001"},
                      StampCase{stamp(1999, 12, 31, 0, 0, 0), "1999-12-31"},
                      StampCase{stamp(1999, 12, 31, 0, 0, 0, 1000000), "1999-12-31 00:00:00.001"},
                      StampCase{stamp(1899, 12, 30, 8, 30, 0), "08:30:00"},
                      StampCase{stamp(1899, 12, 30, 8, 30, 0, 250000000), "08:30:00.25"},
                      StampCase{stamp(1899, 12, 30, 0, 0, 0), "00:00:00"},
                      StampCase{stamp(1, 1, 1, 0, 0, 1), "0001-01-01 00:00:01"},
                      StampCase{stamp(1999, 13, 1, 0, 0, 0), ""}, StampCase{stamp(2023, 2, 29, 0, 0, 0), ""},
                      StampCase{stamp(2023, 4, 31, 0, 0, 0), ""}, StampCase{stamp(2023, 1, 1, 24, 0, 0), ""},
                      StampCase{stamp(2023, 1, 1, 0, 60, 0), ""}, StampCase{stamp(0, 1, 1, 0, 0, 0), ""},
                      StampCase{stamp(-5, 1, 1, 0, 0, 0), ""}));

// A month or day of zero gives an empty text, not a date with zeros in it.
TEST(DateText, FormatsIsoDates) {
    EXPECT_EQ(dateText(SQL_DATE_STRUCT{2000, 1, 2}), "2000-01-02");
    EXPECT_EQ(dateText(SQL_DATE_STRUCT{9999, 12, 31}), "9999-12-31");
    EXPECT_EQ(dateText(SQL_DATE_STRUCT{2000, 0, 2}), "");
    EXPECT_EQ(dateText(SQL_DATE_STRUCT{2000, 6, 0}), "");
}

// Midnight is written out here, unlike in a timestamp, where it is dropped after an ordinary date.
TEST(TimeText, FormatsTwentyFourHourTimes) {
    EXPECT_EQ(timeText(SQL_TIME_STRUCT{23, 59, 58}), "23:59:58");
    EXPECT_EQ(timeText(SQL_TIME_STRUCT{0, 0, 0}), "00:00:00");
    EXPECT_EQ(timeText(SQL_TIME_STRUCT{25, 0, 0}), "");
}

// The wire form: date and time always, whatever the day or the hour.
TEST(FullTimestampText, WritesDateAndTimeAlways) {
    // The first two values are ones that timestampText shortens, to 08:30:00 and 1999-12-31. In
    // the third, 123000 nanoseconds become .000123, with the leading zeros kept. std::pair deduces
    // each literal as a const char*, which gives the three pairs the single type that the braced
    // list needs.
    for (const auto& [value, text] : {std::pair{stamp(1899, 12, 30, 8, 30, 0), "1899-12-30 08:30:00"},
                                      std::pair{stamp(1999, 12, 31, 0, 0, 0), "1999-12-31 00:00:00"},
                                      std::pair{stamp(2024, 2, 29, 13, 5, 9, 123000), "2024-02-29 13:05:09.000123"}}) {
        // The "x" shows that the text is added behind what the string already holds.
        std::string out = "x";
        EXPECT_TRUE(appendFullTimestampText(out, value));
        EXPECT_EQ(out, std::string("x") + text);
    }
    // A refused value must leave the string untouched, with no half-written date behind the "x".
    std::string out = "x";
    EXPECT_FALSE(appendFullTimestampText(out, stamp(2023, 2, 29, 0, 0, 0)));
    EXPECT_EQ(out, "x");
}

}  // namespace
}  // namespace vumo
