#include "automation/decimal.h"
#include "automation/engine_error.h"

#include <gtest/gtest.h>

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
