/*
 * Checks the text form of elapsed times and the stopwatch that produces it. Fixed intervals are
 * compared as exact text. Readings of the running clock cannot be foreseen, so textMilliseconds
 * turns them back into numbers that are held against bounds.
 */
#include "common/helpers/stopwatch.h"

#include <gtest/gtest.h>

#include <ctime>
#include <regex>
#include <string>
#include <vector>

using namespace tarnwick;
using std::chrono::duration;

namespace {

// The milliseconds that a stopwatch text stands for.
long long textMilliseconds(const std::string& text) {
    // Minutes land in group 2 when hours precede them and in group 3 when they stand alone, so at
    // most one of the two is matched.
    static const std::regex form(R"(^(?:(\d+)hr (\d+)min |(\d+)min )?(\d+)sec (\d+)ms$)");
    std::smatch parts;
    if (!std::regex_match(text, parts, form)) {
        ADD_FAILURE() << "not a stopwatch text: " << text;
        return -1;
    }
    auto number = [&](int i) { return parts[i].matched ? std::stoll(parts[i]) : 0; };
    // For "1hr 2min 5sec 250ms" this is ((60 + 2) * 60 + 5) * 1000 + 250 = 3725250.
    return ((number(1) * 60 + number(2) + number(3)) * 60 + number(4)) * 1000 + number(5);
}

// Local time cut down to the whole second, so the result can lie up to a second below the true
// value.
long long localMillisecondsSinceMidnight() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&seconds, &local);
    return (local.tm_hour * 3600LL + local.tm_min * 60 + local.tm_sec) * 1000;
}

TEST(StopwatchTest, TextsOfIntervals) {
    struct Case {
        double seconds;
        const char* text;
    };
    // Fractions of a millisecond are cut off, not rounded up to a full minute (59.9996), negative
    // intervals read as zero, and hours run on past 24.
    const std::vector<Case> cases = {
        {0.25, "0sec 250ms"},
        {75.5, "1min 15sec 500ms"},
        {60, "1min 0sec 0ms"},
        {3600, "1hr 0min 0sec 0ms"},
        {3725.25, "1hr 2min 5sec 250ms"},
        {59.9996, "59sec 999ms"},
        {0, "0sec 0ms"},
        {-1.5, "0sec 0ms"},
        {32768, "9hr 6min 8sec 0ms"},
        {100000.001, "27hr 46min 40sec 1ms"},
    };
    for (const Case& c : cases) EXPECT_EQ(ElapsedTimeText(duration<double>(c.seconds)), c.text) << c.seconds;
}

TEST(StopwatchTest, TwoStopsMeasureFromTheSameStart) {
    dt watch;
    watch.TStart();
    const long long first = textMilliseconds(watch.TStop());
    const long long second = textMilliseconds(watch.DeltaTime());
    EXPECT_GE(first, 0);
    EXPECT_GE(second, first);
    EXPECT_LT(second, 60'000);
}

TEST(StopwatchTest, AStopwatchNeverStartedMeasuresFromMidnight) {
    const long long before = localMillisecondsSinceMidnight();
    const long long measured = textMilliseconds(dt().TStop());
    const long long after = localMillisecondsSinceMidnight();
    // The count starts again at midnight, which would make both bounds meaningless.
    if (after < before) GTEST_SKIP() << "midnight passed during the test";
    EXPECT_GE(measured, before);
    // The extra 1000 makes up for the part of a second that `after` has lost.
    EXPECT_LE(measured, after + 1000);
}

TEST(StopwatchTest, TheSelfDemonstrationTimesTheFirstMessage) {
    std::vector<std::string> shown;
    dt::Tester_Click([&](const std::string& text) { shown.push_back(text); });
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0], "pretent to be doing something, click OK");
    EXPECT_GE(textMilliseconds(shown[1]), 0);
}

}  // namespace
