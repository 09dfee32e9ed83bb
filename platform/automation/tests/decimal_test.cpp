/*
 * Checks Decimal's ways in (text, scaled whole number, double, integer) against its ways out
 * (text, double, comparison). Text is the yardstick: results are mostly compared with a literal,
 * or with what parsing the same digits gives. The two conversion tests go further and use the
 * standard library's to_chars and from_chars as an independent reference. Malformed text and bad
 * scales come back as an empty result, while numbers too large raise EngineError from parse and
 * fromDouble.
 */
#include "automation/decimal.h"
#include "automation/engine_error.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <random>
#include <string>
#include <string_view>
#include <vector>

using namespace automation;

TEST(DecimalTest, ParsesAndWritesPlainText) {
    struct Case {
        const char* text;
        // Written text drops trailing zeros, a bare point and the sign of zero, so 12.50 comes
        // back as 12.5. The last case has 29 decimals, one more than fit, and its final 15 is
        // rounded to 2 in the 28th place.
        const char* written;
    } cases[] = {{"0", "0"},
                 {"-0", "0"},
                 {"12.50", "12.5"},
                 {" -0.0012 ", "-0.0012"},
                 {"7.", "7"},
                 {"+3", "3"},
                 {"79228162514264337593543950335", "79228162514264337593543950335"},
                 {"0.00000000000000000000000000015", "0.0000000000000000000000000002"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto value = Decimal::parse(c.text);
        ASSERT_TRUE(value);
        EXPECT_EQ(value->toString(), c.written);
    }
    for (const char* bad : {"", "-", ".", "1.2.3", "1e3", "abc", "1 2"}) EXPECT_FALSE(Decimal::parse(bad)) << bad;
    // Well-formed text whose number is too large raises instead of giving an empty result. This is
    // 2^96, one more than the largest value accepted above.
    EXPECT_THROW(Decimal::parse("79228162514264337593543950336"), EngineError);
}

TEST(DecimalTest, MadeFromAWholeNumberOfUnitsOfItsScale) {
    // The number is the mantissa divided by ten to the scale: 1250 at scale 2 is 12.50, and the
    // flag makes it negative.
    EXPECT_EQ(Decimal::fromScaled(1250, 2, true)->toString(), "-12.5");
    EXPECT_TRUE(*Decimal::fromScaled(1250, 2, true) == *Decimal::parse("-12.50"));
    EXPECT_EQ(Decimal::fromScaled(Decimal::kMaxMantissa, 0, false)->toString(), "79228162514264337593543950335");
    EXPECT_EQ(Decimal::fromScaled(1, Decimal::kMaxScale, false)->toString(), "0.0000000000000000000000000001");
    // Out of range gives an empty result here, where parse raises for the same number.
    EXPECT_FALSE(Decimal::fromScaled(Decimal::kMaxMantissa + 1, 0, false));
    EXPECT_FALSE(Decimal::fromScaled(1, Decimal::kMaxScale + 1, false));
    EXPECT_FALSE(Decimal::fromScaled(1, -1, false));
}

// A Decimal's double is the double nearest its number, the one its text reads as.
TEST(DecimalTest, ToDoubleIsTheNearestDouble) {
    // 9007199254740993 is 2^53 + 1, halfway between two doubles, so it must go to the even
    // neighbour 9007199254740992. A conversion that rounds more than once can miss such
    // neighbours.
    for (const char* text : {"0", "-0.00", "0.1", "-0.25", "12.3456", "1234567890.12", "9007199254740992",
                             "9007199254740993", "-9007199254740993", "900719925474099.3", "0.0000000000000000000001",
                             "0.00000000000000000000001", "123456789.0123456789012345", "-0.5000000000000001",
                             "79228162514264337593543950335", "0.3333333333333333333333333333"}) {
        SCOPED_TRACE(text);
        const Decimal value = *Decimal::parse(text);
        double nearest = 0;
        const std::string written = value.toString();
        std::from_chars(written.data(), written.data() + written.size(), nearest);
        EXPECT_EQ(value.toDouble(), nearest);
        // The equality above takes 0.0 and -0.0 as the same, so the sign bit needs its own check,
        // which matters for -0.00.
        EXPECT_EQ(std::signbit(value.toDouble()), value.isNegative());
    }
}

// A double becomes the Decimal that its text at 15 significant digits reads as: the same
// digits, rounded half to even, at the same scale, across every magnitude a Decimal holds.
TEST(DecimalTest, FromDoubleIsItsTextAtFifteenDigits) {
    // Needs a nonzero value, since log10 of zero has no finite exponent. For 12.3456 the exponent
    // is 1, so 13 decimals are written, 15 digits in all. From 1e15 up the decimals clamp to 0 and
    // the whole integer part is written; for tiny values they clamp to the largest scale, so
    // 1e-300 reads as zero.
    const auto byText = [](double value) {
        const int exponent = static_cast<int>(std::floor(std::log10(std::fabs(value))));
        const int decimals = std::clamp(14 - exponent, 0, Decimal::kMaxScale);
        char text[128];
        const char* end = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals).ptr;
        return *Decimal::parse(std::string_view(text, static_cast<std::size_t>(end - text)));
    };
    // The values around 1e-28 sit at the last decimal place: 4e-29 goes to zero and 6e-29 up to
    // 1e-28. 99999.99999999999 carries over into 100000 when cut to 15 digits.
    std::vector<double> values = {0.1,
                                  -0.25,
                                  1.25,
                                  12.3456,
                                  1e15,
                                  1e-28,
                                  4e-29,
                                  5e-29,
                                  6e-29,
                                  1e-300,
                                  5e-324,
                                  0.125,
                                  2.5,
                                  -3.5,
                                  1e14,
                                  1e16,
                                  1e22,
                                  7.9e28,
                                  123456789012345678.0,
                                  0.3,
                                  1e-5,
                                  99999.99999999999};
    // A fixed seed repeats the same values on each run, so a failure can be reproduced.
    std::mt19937_64 random(20240102);
    for (int i = 0; i < 20000; ++i) {
        // The upper bound 10^28.8 is about 6.3e28, below the largest Decimal of about 7.9e28, so
        // no random value overflows. The lower bound reaches values that round to zero.
        const double magnitude = std::pow(10.0, std::uniform_real_distribution<double>(-30, 28.8)(random));
        values.push_back((i % 2 ? -1 : 1) * magnitude);
        // halves of the last digit kept, which round to even
        values.push_back(std::round(magnitude * 100) / 100 + 0.005);
    }
    for (const double value : values) {
        SCOPED_TRACE(value);
        const Decimal made = Decimal::fromDouble(value);
        const Decimal read = byText(value);
        ASSERT_TRUE(made == read) << made.toString() << " " << read.toString();
        // Scale is checked apart from the number, because 1.5 and 1.50 are equal numbers at
        // different scales.
        ASSERT_EQ(made.scale(), read.scale());
        ASSERT_EQ(made.isNegative(), read.isNegative());
    }
    EXPECT_THROW(Decimal::fromDouble(8e28), EngineError);
    // Zero is tested on its own because byText can't take its logarithm.
    EXPECT_TRUE(Decimal::fromDouble(0).isZero());
}

TEST(DecimalTest, ComparesAcrossScales) {
    auto d = [](const char* text) { return *Decimal::parse(text); };
    EXPECT_EQ(compare(d("1.5"), d("1.50")), 0);
    EXPECT_LT(compare(d("-2"), d("1")), 0);
    // The mantissas alone would mislead: 25 is less than 225, but at a common scale they are 250
    // and 225, and the minus sign then reverses the order.
    EXPECT_LT(compare(d("-2.5"), d("-2.25")), 0);
    // Bringing both to scale 28 would take a 57-digit number, more than 128 bits can hold, so the
    // comparison must cope with that width.
    EXPECT_GT(compare(d("79228162514264337593543950335"), d("0.0000000000000000000000000001")), 0);
    EXPECT_EQ(Decimal::fromDouble(0.1).toString(), "0.1");
    EXPECT_EQ(Decimal::fromDouble(-1234.5678).toString(), "-1234.5678");
    // The magnitude of INT64_MIN is one more than INT64_MAX, so it can't be found by negating
    // within 64 signed bits.
    EXPECT_EQ(Decimal::fromInteger(INT64_MIN).toString(), "-9223372036854775808");
}
