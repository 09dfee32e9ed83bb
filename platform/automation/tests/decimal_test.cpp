#include "automation/decimal.h"
#include "automation/engine_error.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <string>

using namespace automation;

TEST(DecimalTest, ParsesAndWritesPlainText) {
    struct Case {
        const char* text;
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
    EXPECT_THROW(Decimal::parse("79228162514264337593543950336"), EngineError);
}

TEST(DecimalTest, MadeFromAWholeNumberOfUnitsOfItsScale) {
    EXPECT_EQ(Decimal::fromScaled(1250, 2, true)->toString(), "-12.5");
    EXPECT_TRUE(*Decimal::fromScaled(1250, 2, true) == *Decimal::parse("-12.50"));
    EXPECT_EQ(Decimal::fromScaled(Decimal::kMaxMantissa, 0, false)->toString(), "79228162514264337593543950335");
    EXPECT_EQ(Decimal::fromScaled(1, Decimal::kMaxScale, false)->toString(), "0.0000000000000000000000000001");
    EXPECT_FALSE(Decimal::fromScaled(Decimal::kMaxMantissa + 1, 0, false));
    EXPECT_FALSE(Decimal::fromScaled(1, Decimal::kMaxScale + 1, false));
    EXPECT_FALSE(Decimal::fromScaled(1, -1, false));
}

// A Decimal's double is the double nearest its number, the one its text reads as.
TEST(DecimalTest, ToDoubleIsTheNearestDouble) {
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
        EXPECT_EQ(std::signbit(value.toDouble()), value.isNegative());
    }
}

TEST(DecimalTest, ComparesAcrossScales) {
    auto d = [](const char* text) { return *Decimal::parse(text); };
    EXPECT_EQ(compare(d("1.5"), d("1.50")), 0);
    EXPECT_LT(compare(d("-2"), d("1")), 0);
    EXPECT_LT(compare(d("-2.5"), d("-2.25")), 0);
    EXPECT_GT(compare(d("79228162514264337593543950335"), d("0.0000000000000000000000000001")), 0);
    EXPECT_EQ(Decimal::fromDouble(0.1).toString(), "0.1");
    EXPECT_EQ(Decimal::fromDouble(-1234.5678).toString(), "-1234.5678");
    EXPECT_EQ(Decimal::fromInteger(INT64_MIN).toString(), "-9223372036854775808");
}
