/*
 * Checks the conversion between calendar parts, texts and automation dates, which are doubles
 * counting days from 1899-12-30 with the time of day as the fraction. The tests go from plain
 * serial numbers and range limits to reading and writing texts, then to the microseconds a double
 * can carry. Two behaviours are kept apart: parseDate and Second round to whole seconds, while
 * dateText and parsePreciseDate keep the fraction. Where a test writes a date and reads it back, a
 * change on one side alone shows as a failed round trip.
 */
#include "automation/vb_date.h"

#include "automation/engine_error.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace automation;

TEST(VbDateTest, SerialNumbersMatchAutomationDates) {
    EXPECT_DOUBLE_EQ(DateSerial(1899, 12, 30), 0);
    EXPECT_DOUBLE_EQ(DateSerial(1900, 1, 1), 2);
    EXPECT_DOUBLE_EQ(DateSerial(2000, 1, 1), 36526);
    EXPECT_DOUBLE_EQ(DateSerial(1899, 12, 29), -1);
    // Parts outside their range carry over: month 13 of 2004 is January 2005, and day 0 of March
    // is the last day of February.
    EXPECT_DOUBLE_EQ(DateSerial(2004, 13, 1), DateSerial(2005, 1, 1));
    EXPECT_DOUBLE_EQ(DateSerial(2004, 3, 0), DateSerial(2004, 2, 29));
    EXPECT_DOUBLE_EQ(TimeSerial(18, 0, 0), 0.75);
    // Before day zero the whole part picks the day and the fraction still counts forward from its
    // midnight: -1.25 is 29 December plus a quarter day, so 06:00.
    DateParts parts = dateParts(-1.25);
    EXPECT_EQ(parts.day, 29);
    EXPECT_EQ(parts.hour, 6);
    EXPECT_EQ(Weekday(0), 7);  // a Saturday
    EXPECT_EQ(Weekday(1), 1);
    // Serial 1 is a Sunday, so it comes seventh in a week that starts on Monday (2).
    EXPECT_EQ(Weekday(1, 2), 7);
    EXPECT_EQ(Weekday(1, 0), 1);  // the system's first day: Sunday
    EXPECT_EQ(Second(TimeSerial(1, 2, 3) + 0.4 / 86400), 3);
    EXPECT_EQ(Second(TimeSerial(1, 2, 3) + 0.6 / 86400), 4);
}

TEST(VbDateTest, DatesStayWithinTheirRange) {
    EXPECT_DOUBLE_EQ(DateSerial(100, 1, 1), kMinDate);
    // kMaxDate includes the time 23:59:59, hence the floor before comparing it with a bare day.
    EXPECT_DOUBLE_EQ(DateSerial(9999, 12, 31), std::floor(kMaxDate));
    // Month 0 is December 1999, so counting back to month -11 reaches January 1999.
    EXPECT_DOUBLE_EQ(DateSerial(2000, -11, 1), DateSerial(1999, 1, 1));
    EXPECT_THROW(DateSerial(10000, 1, 1), EngineError);
    EXPECT_THROW(DateSerial(99, 12, 31), EngineError);
    // A year this large must end in the same error as 10000, not in a date from wrapped
    // arithmetic.
    EXPECT_THROW(DateSerial(2000000000, 1, 1), EngineError);
    EXPECT_TRUE(inDateRange(kMaxDate));
    EXPECT_FALSE(inDateRange(kMaxDate + 1.0 / 86400));
    EXPECT_FALSE(inDateRange(kMinDate - 1));
    EXPECT_EQ(dateText(kMaxDate), "9999-12-31 23:59:59");
    // The first day keeps the year's four digits, and a date of the small years its zeros.
    EXPECT_EQ(dateText(kMinDate), "0100-01-01");
    EXPECT_EQ(isoDateText(DateSerial(905, 3, 7)), "0905-03-07");
    EXPECT_EQ(isoDateTimeText(DateSerial(2024, 1, 2) + TimeSerial(3, 4, 5)), "2024-01-02T03:04:05");
}

// A time alone falls on day zero, and dateText writes day zero as a time only, so "1899-12-30"
// comes back as "00:00:00". Impossible dates such as 30 February are refused here, not carried
// over as DateSerial does.
TEST(VbDateTest, ReadsIsoDatesAndTimes) {
    struct Case {
        const char* text;
        bool valid;
        const char* written;
    } cases[] = {
        {"2004-02-29", true, "2004-02-29"},
        {"2004/02/29 13:05:09", true, "2004-02-29 13:05:09"},
        {"2004-02-29T13:05:09", true, "2004-02-29 13:05:09"},
        {"2004-02-29 13:05", true, "2004-02-29 13:05:00"},
        {"2004-02-29 13:05:09.600", true, "2004-02-29 13:05:10"},
        {"13:05:09", true, "13:05:09"},
        {"1:05 PM", true, "13:05:00"},
        {"12:00 AM", true, "00:00:00"},
        {"1899-12-30", true, "00:00:00"},
        {"1899-12-30 00:00:00", true, "00:00:00"},
        {"9999-12-31 23:59:59", true, "9999-12-31 23:59:59"},
        {"2004-02-30", false, ""},
        {"2004-13-01", false, ""},
        {"25:00", false, ""},
        {"0000/00/00", false, ""},
        {"12", false, ""},
        {"2004-02-29 x", false, ""},
        {"", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto date = parseDate(c.text);
        ASSERT_EQ(date.has_value(), c.valid);
        if (date) {
            EXPECT_EQ(dateText(*date), c.written);
        }
    }
    // The ISO form writes midnight out, where dateText leaves it off.
    EXPECT_EQ(isoDateTimeText(DateSerial(2004, 2, 29)), "2004-02-29T00:00:00");
    EXPECT_EQ(isoTimeText(TimeSerial(23, 59, 59)), "23:59:59");
}

// A date keeps its microseconds through its double: exactly before 2079, within the 40
// microseconds a double holds of a date up to 9999.
TEST(VbDateTest, DatesHoldTheirMicroseconds) {
    // The tolerance follows the spacing of doubles. Below 65536 days they lie about 0.63
    // microseconds apart, so the nearest one leads back to the exact microsecond. Near serial
    // 2958465, the end of 9999, the gap is about 40, so rounding can miss by 20.
    struct Case {
        DateParts parts;
        int microsecond;
        int tolerance;
    } cases[] = {
        {{2026, 12, 15, 20, 28, 50}, 123456, 0},  {{2026, 12, 15, 23, 59, 59}, 999999, 0},
        {{2024, 2, 29, 0, 0, 0}, 1, 0},           {{2078, 12, 31, 12, 0, 0}, 500000, 0},
        {{1850, 6, 1, 6, 0, 0}, 250000, 0},       {{100, 1, 1, 0, 0, 1}, 654321, 20},
        {{9999, 12, 31, 23, 59, 58}, 999000, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.parts.year) + " " + std::to_string(c.microsecond));
        const double date = dateFromParts(c.parts, c.microsecond);
        const PreciseDateParts back = preciseDateParts(date);
        EXPECT_EQ(back.parts.year, c.parts.year);
        EXPECT_EQ(back.parts.day, c.parts.day);
        EXPECT_EQ(back.parts.second, c.parts.second);
        EXPECT_NEAR(back.microsecond, c.microsecond, c.tolerance);
        EXPECT_EQ(dateFromParts(c.parts, 0), dateFromParts(c.parts)) << "a whole second is the date it always was";
    }
    // a microsecond that makes a whole second carries into the minute, the day, the year
    EXPECT_EQ(preciseDateTimeText(dateFromParts({2024, 12, 31, 23, 59, 59}, 1000000)), "2025-01-01 00:00:00");
}

// Texts show the fraction of a second that the date holds, never rounded into the next
// second, day or year (a moment half a second before a new year stays in the old one); the
// date and time functions count whole seconds, rounded to the nearest: never ":60".
TEST(VbDateTest, TextsKeepTheFractionOfASecond) {
    struct Case {
        DateParts parts;
        int microsecond;
        const char* text;
        int second;  // Second(), rounded
    } cases[] = {
        {{2024, 2, 29, 13, 5, 9}, 499999, "2024-02-29 13:05:09.499999", 9},
        {{2024, 2, 29, 13, 5, 9}, 500000, "2024-02-29 13:05:09.5", 10},
        {{2024, 2, 29, 13, 5, 59}, 600000, "2024-02-29 13:05:59.6", 0},
        {{2024, 2, 29, 23, 59, 59}, 999999, "2024-02-29 23:59:59.999999", 0},
        {{1999, 12, 31, 23, 59, 59}, 500000, "1999-12-31 23:59:59.5", 0},
        {{1899, 12, 28, 23, 59, 59}, 800000, "1899-12-28 23:59:59.8", 0},  // before day zero too
        {{1899, 12, 30, 10, 0, 0}, 700000, "10:00:00.7", 1},
        {{1899, 12, 30, 0, 0, 0}, 120000, "00:00:00.12", 0},
        {{2024, 3, 1, 0, 0, 0}, 1000, "2024-03-01 00:00:00.001", 0},
        {{2024, 3, 1, 0, 0, 0}, 0, "2024-03-01", 0},
        // a date of the year 9999 holds the nearest 40 microseconds: its text shows no noise
        {{9999, 12, 31, 23, 59, 58}, 999000, "9999-12-31 23:59:58.999", 59},
        {{9999, 12, 31, 12, 0, 0}, 0, "9999-12-31 12:00:00", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const double date = dateFromParts(c.parts, c.microsecond);
        EXPECT_EQ(dateText(date), c.text);
        // The doubles are compared exactly: the text needs enough digits to lead back to the same
        // value, not just to a close one.
        EXPECT_EQ(parsePreciseDate(dateText(date)), date) << "the text reads back as the date";
        // Hour and microsecond suffice here because no row has hour 0 with minutes or seconds set;
        // a row at 00:05:00 would need a wider condition.
        EXPECT_EQ(isDateOnly(date), c.microsecond == 0 && c.parts.hour == 0);
        EXPECT_EQ(isoTimeText(date).find(":60"), std::string::npos);
        EXPECT_EQ(Second(date), c.second);
    }
}

TEST(VbDateTest, PreciseTextsKeepTheFraction) {
    // The two readers round the same text to different units: ".1234565" becomes .123457 for the
    // precise one and is dropped by parseDate. Rounding can carry as far as the date, as
    // 23:59:59.9999996 becomes the next midnight, which preciseDateTimeText writes out and
    // dateText omits.
    struct Case {
        const char* text;
        const char* precise;  // nullptr: no date
        const char* rounded;  // as parseDate reads it
    } cases[] = {
        {"2024-02-29 13:05:09.123456", "2024-02-29 13:05:09.123456", "2024-02-29 13:05:09"},
        {"2024-02-29T13:05:09.5", "2024-02-29 13:05:09.5", "2024-02-29 13:05:10"},
        {"2024-02-29 13:05:09.1234565", "2024-02-29 13:05:09.123457", "2024-02-29 13:05:09"},
        {"2024-02-29 23:59:59.9999996", "2024-03-01 00:00:00", "2024-03-01"},
        {"2024-02-29 13:05:09.000", "2024-02-29 13:05:09", "2024-02-29 13:05:09"},
        {"2024-02-29 13:05:09", "2024-02-29 13:05:09", "2024-02-29 13:05:09"},
        {"2024-02-29 1:05:09.25 PM", "2024-02-29 13:05:09.25", "2024-02-29 13:05:09"},
        {"1850-06-01 06:00:00.75", "1850-06-01 06:00:00.75", "1850-06-01 06:00:01"},
        {"2024-02-29 13:05:09.1234567891", nullptr, nullptr},
        {"2024-02-29 13:05:09.x", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto precise = parsePreciseDate(c.text);
        const auto rounded = parseDate(c.text);
        ASSERT_EQ(precise.has_value(), c.precise != nullptr);
        ASSERT_EQ(rounded.has_value(), c.rounded != nullptr);
        // Checking one result is enough: the table sets both expectations to nullptr together, so
        // past the assertions rounded holds a value whenever precise does.
        if (!precise) continue;
        EXPECT_EQ(preciseDateTimeText(*precise), c.precise);
        EXPECT_EQ(dateText(*rounded), c.rounded);
        EXPECT_EQ(parsePreciseDate(dateText(*precise)), precise) << "the general text keeps the fraction";
        EXPECT_EQ(parsePreciseDate(preciseDateTimeText(*precise)), precise) << "the text reads back as the date";
    }
}
