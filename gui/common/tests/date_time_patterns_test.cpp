/*
 * Checks the functions that turn text into date serials and back by a pattern of letter runs,
 * along with their small helpers. Parsing fails in two ways: a number out of range comes back as
 * an error text, while a field that cannot be read as a number raises an EngineError. Formatting
 * shows a message in the user interface instead and returns an empty text. Most tests run a table
 * of cases, and a round trip ties parsing and formatting together.
 */
#include "common/helpers/date_time_patterns.h"

#include "automation/engine_error.h"
#include "automation/vb_date.h"
#include "ui/headless_user_interface.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdlib>

using namespace tarnwick;

namespace {

// A date serial holds the days in its whole part and the time as a fraction of a day: 13:05:09 is
// 47109 of 86400 seconds, about 0.5452.
double moment(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
    return automation::DateSerial(year, month, day) + automation::TimeSerial(hour, minute, second);
}

}  // namespace

TEST(ParseDateTimeTest, Cases) {
    struct Case {
        std::string pattern, text, error;
        // Counts only where error is empty; the rows that expect an error leave it at 0.
        double moment = 0;
    };
    // A run "mm" is the month, but the minute once it follows "hh". Month, day, hour and minute
    // have a range error of their own; 30 February and second 60 pass those checks and fail only
    // as a whole date or time. Two-digit years count from 2000, so 99 is 2099, while a written-out
    // 1999 or 3001 is refused. In the row where several fields are wrong, the year is the one
    // reported.
    const std::vector<Case> cases = {
        {"mm-dd-yyyy hh:mm:ss", "02-29-2004 13:05:09", "", moment(2004, 2, 29, 13, 5, 9)},
        {"mm-dd-yyyy hh:mm:ss", "02-30-2004 13:05:09", "Error: bad date or time"},
        {"mm-dd-yyyy hh:mm:ss", "13-01-2004 00:00:00", "Error: bad month."},
        {"mm-dd-yyyy hh:mm:ss", "01-32-2004 00:00:00", "Error: bad day."},
        {"mm-dd-yyyy hh:mm:ss", "01-01-2004 24:00:00", "Error: bad hour."},
        {"mm-dd-yyyy hh:mm:ss", "01-01-2004 23:60:00", "Error: bad minute."},
        {"mm-dd-yyyy hh:mm:ss", "01-01-2004 23:59:60", "Error: bad date or time"},
        {"mm-dd-yyyy hh:mm:ss", "13-32-1999 24:60:00", "Error: bad year."},  // checks in their order
        {"dd mmm yyyy", "07 feb 2004", "", moment(2004, 2, 7)},
        {"dd MMM yyyy", "07 FEB 2004", "", moment(2004, 2, 7)},
        {"mm-dd-yy", "05-06-04", "", moment(2004, 5, 6)},
        {"mm-dd-yy", "05-06-99", "", moment(2099, 5, 6)},
        {"mm-dd-yyyy", "05-06-1999", "Error: bad year."},
        {"mm-dd-yyyy", "05-06-3001", "Error: bad year."},
        {"mm/dd", "05/06", "", moment(2000, 5, 6)},                    // no year means 2000
        {"mm-yyyy", "05-2004", "Error: bad day."},                     // no day fails
        {"yyyyMMdd", "2004", "Error: bad month."},                     // one run: all of it is the year
        {"DD-mm-dd-yyyy", "xx-05-06-2004", "", moment(2004, 5, 6)},    // D reads nothing
        {"mm-dd-yyyy hh", "05-06-2004 1", "", moment(2004, 5, 6, 1)},  // a short text reads what is there
    };
    for (const Case& c : cases) {
        // Start values that no case expects, so an output that ParseDateTime left unset would be
        // noticed.
        double whole = -1, date = -1, time = -1;
        EXPECT_EQ(ParseDateTime(c.pattern, c.text, whole, date, time), c.error) << c.pattern << " / " << c.text;
        if (!c.error.empty()) continue;
        EXPECT_DOUBLE_EQ(whole, c.moment) << c.text;
        EXPECT_DOUBLE_EQ(date, std::floor(c.moment)) << c.text;
        // Taking the days away from the serial leaves a small rounding error in the fraction, so
        // the time is compared with a tolerance.
        EXPECT_NEAR(time, c.moment - std::floor(c.moment), 1e-9) << c.text;
    }
}

TEST(ParseDateTimeTest, FieldsThatAreNoNumbersRaiseAClearError) {
    struct Case {
        std::string pattern, text;
        int number;
        std::string description;
    };
    // A field is the part of the text under its run in the pattern: "ddd" takes "1.5", and the
    // year of the short "05-06" is empty. The year 40000 is a number but exceeds 32767, the
    // largest signed 16-bit value, so it raises an overflow and not a type mismatch. The messages
    // quote both the field and the whole text.
    const std::vector<Case> cases = {
        {"mm-dd-yyyy hh:mm:ss", "__-__-____ __:__:__", automation::vb_error::kTypeMismatch,
         "The month \"__\" of \"__-__-____ __:__:__\" is no month number or name."},
        {"mm-dd-yyyy", "05-0x-2004", automation::vb_error::kTypeMismatch,
         "The day \"0x\" of \"05-0x-2004\" is not a whole number."},
        {"ddd-mm-yyyy", "1.5-05-2004", automation::vb_error::kTypeMismatch,
         "The day \"1.5\" of \"1.5-05-2004\" is not a whole number."},
        {"mm-dd-yyyyy", "05-06-40000", automation::vb_error::kOverflow,
         "The year \"40000\" of \"05-06-40000\" does not fit a 16-bit number."},
        {"dd mmm yyyy", "07 fez 2004", automation::vb_error::kTypeMismatch,
         "The month \"fez\" of \"07 fez 2004\" is no month number or name."},
        {"mm-dd-yyyy", "05-06", automation::vb_error::kTypeMismatch,
         "The year \"\" of \"05-06\" is not a whole number."},
    };
    for (const Case& c : cases) {
        double whole = 0, date = 0, time = 0;
        try {
            ParseDateTime(c.pattern, c.text, whole, date, time);
            // Reached only when nothing was raised, which would otherwise pass unnoticed.
            ADD_FAILURE() << "no error for " << c.text;
        } catch (const automation::EngineError& error) {
            EXPECT_EQ(error.number(), c.number) << c.text;
            EXPECT_EQ(error.description(), c.description);
        }
    }
}

TEST(FormatDateTimeTest, Cases) {
    ui::HeadlessUserInterface userInterface;
    const double feb7 = moment(2004, 2, 7, 13, 5, 9);
    struct Case {
        std::string pattern;
        double moment;
        std::string text;
    };
    // The length of a run sets the least width: "yyyyyy" writes 2004 as "002004" and a single "h"
    // writes 7 without a zero. "mmm" gives the short month name.
    const std::vector<Case> cases = {
        {"mm-dd-yyyy hh:mm:ss", feb7, "02-07-2004 13:05:09"},
        {"dd mmm yy", feb7, "07 Feb 04"},
        {"m/d/yyyy", feb7, "/7/2004"},  // a one-letter month run writes nothing
        {"yyyy-MM-dd hh:mm:ss", feb7, "2004-02-07 13:05:09"},
        {"DD.yy", feb7, ".04"},            // D writes nothing
        {"yy", moment(1999, 1, 1), "99"},  // two-letter years: the year modulo 100
        {"yy", moment(2105, 1, 1), "05"},
        {"yyyyyy h", moment(2004, 1, 1, 7), "002004 7"},
    };
    for (const Case& c : cases) EXPECT_EQ(FormatDateTime(userInterface, c.pattern, c.moment), c.text) << c.pattern;
    // A good pattern must not bring up anything for the user.
    EXPECT_TRUE(userInterface.requests().empty());
}

TEST(FormatDateTimeTest, BadPatternOrMomentIsShownAndGivesNothing) {
    ui::HeadlessUserInterface userInterface;
    EXPECT_EQ(FormatDateTime(userInterface, "DD-YY HH:SS", moment(2004, 2, 7)), "");
    EXPECT_EQ(FormatDateTime(userInterface, "", moment(2004, 2, 7)), "");
    // Here the pattern is good and the moment is not: NaN is no number, and 1e12 days lie far
    // beyond any four-digit year. The message names the pattern all the same, which is why the
    // same line is expected twice below.
    EXPECT_EQ(FormatDateTime(userInterface, "mm-dd-yyyy", std::nan("")), "");
    EXPECT_EQ(FormatDateTime(userInterface, "mm-dd-yyyy", 1e12), "");
    EXPECT_EQ(userInterface.messages(),
              (std::vector<std::string>{"Bad date time format string: DD-YY HH:SS",
                                        "Bad date time format string: ", "Bad date time format string: mm-dd-yyyy",
                                        "Bad date time format string: mm-dd-yyyy"}));
}

TEST(DateTimePatternTest, ParseThenFormatGivesTheTextBack) {
    ui::HeadlessUserInterface userInterface;
    const std::string pattern = "mm-dd-yyyy hh:mm:ss";
    // A leap day, the last second of 2999 and the first of 2000. The seconds pass through a binary
    // fraction of a day, so formatting has to round them back to the same second.
    for (const std::string text : {"02-29-2004 13:05:09", "12-31-2999 23:59:59", "01-01-2000 00:00:00"}) {
        double whole = 0, date = 0, time = 0;
        ASSERT_EQ(ParseDateTime(pattern, text, whole, date, time), "") << text;
        EXPECT_EQ(FormatDateTime(userInterface, pattern, whole), text);
    }
}

TEST(DateTimePatternTest, DetectedPatternIsIsoWhateverTheLocale) {
    const char* saved = std::getenv("LC_TIME");
    setenv("LC_TIME", "en_US.UTF-8", 1);
    // An empty name takes the locale from the environment, so this has to follow setenv; changing
    // the variable alone does not change the locale in use.
    std::setlocale(LC_ALL, "");
    EXPECT_EQ(DetectDatePattern(), "yyyy-MM-dd hh:mm:ss");
    setenv("LC_TIME", "de_DE.UTF-8", 1);
    std::setlocale(LC_ALL, "");
    EXPECT_EQ(DetectDatePattern(), "yyyy-MM-dd hh:mm:ss");
    if (saved)
        setenv("LC_TIME", saved, 1);
    else
        unsetenv("LC_TIME");
    // "C" is the locale in which a program starts, so later tests find the usual state.
    std::setlocale(LC_ALL, "C");
}

TEST(DateTimePatternTest, SmallHelpers) {
    std::string text = "Mon 12 mAY";
    // The search ignores case, but the replacement goes in just as it is written. Without a match,
    // as in the next call, the text stays unchanged.
    ReplaceFirstNoCase(text, "may", "MMM");
    EXPECT_EQ(text, "Mon 12 MMM");
    ReplaceFirstNoCase(text, "xyz", "q");
    EXPECT_EQ(text, "Mon 12 MMM");

    EXPECT_TRUE(IsInRange(5, 1, 9));
    // The bounds may come in either order, and both belong to the range.
    EXPECT_TRUE(IsInRange(5, 9, 1));
    EXPECT_TRUE(IsInRange(9, 9, 1));
    EXPECT_FALSE(IsInRange(10, 9, 1));

    EXPECT_EQ(ZeroPad(5, 3), "005");
    EXPECT_EQ(ZeroPad(2004, 2), "2004");
    // Zeros are put in front of the finished text, sign included: "-5" filled to three characters
    // is "0-5". A text that is already long enough, such as 2004 with width 2, is not cut.
    EXPECT_EQ(ZeroPad(-5, 3), "0-5");
    EXPECT_EQ(ZeroPad(7, 0), "7");
}
