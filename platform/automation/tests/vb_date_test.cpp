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
    EXPECT_DOUBLE_EQ(DateSerial(2004, 13, 1), DateSerial(2005, 1, 1));
    EXPECT_DOUBLE_EQ(DateSerial(2004, 3, 0), DateSerial(2004, 2, 29));
    EXPECT_DOUBLE_EQ(TimeSerial(18, 0, 0), 0.75);
    DateParts parts = dateParts(-1.25);
    EXPECT_EQ(parts.day, 29);
    EXPECT_EQ(parts.hour, 6);
    EXPECT_EQ(Weekday(0), 7);  // a Saturday
    EXPECT_EQ(Weekday(1), 1);
    EXPECT_EQ(Weekday(1, 2), 7);
    EXPECT_EQ(Weekday(1, 0), 1);  // the system's first day: Sunday
    EXPECT_EQ(Second(TimeSerial(1, 2, 3) + 0.4 / 86400), 3);
    EXPECT_EQ(Second(TimeSerial(1, 2, 3) + 0.6 / 86400), 4);
}

TEST(VbDateTest, DatesStayWithinTheirRange) {
    EXPECT_DOUBLE_EQ(DateSerial(100, 1, 1), kMinDate);
    EXPECT_DOUBLE_EQ(DateSerial(9999, 12, 31), std::floor(kMaxDate));
    EXPECT_DOUBLE_EQ(DateSerial(2000, -11, 1), DateSerial(1999, 1, 1));
    EXPECT_THROW(DateSerial(10000, 1, 1), EngineError);
    EXPECT_THROW(DateSerial(99, 12, 31), EngineError);
    EXPECT_THROW(DateSerial(2000000000, 1, 1), EngineError);
    EXPECT_TRUE(inDateRange(kMaxDate));
    EXPECT_FALSE(inDateRange(kMaxDate + 1.0 / 86400));
    EXPECT_FALSE(inDateRange(kMinDate - 1));
    EXPECT_EQ(dateText(kMaxDate), "9999-12-31 23:59:59");
}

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
    EXPECT_EQ(isoDateTimeText(DateSerial(2004, 2, 29)), "2004-02-29T00:00:00");
    EXPECT_EQ(isoTimeText(TimeSerial(23, 59, 59)), "23:59:59");
}
