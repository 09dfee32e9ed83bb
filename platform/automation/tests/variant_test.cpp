/*
 * Checks Variant as VB's untyped value: which kind each C++ type gives, and how one kind converts
 * to another. The tests build a value, convert it and compare, with raisedErrorNumber turning an
 * expected failure into its VB number. Three failures recur: Null where a value is needed, text
 * that can't be read as the wanted kind, and a number out of range. Empty, unlike Null, converts
 * as zero, False or empty text.
 */
#include "automation/variant.h"
#include "automation/engine_error.h"
#include "automation/vb_date.h"
#include "automation/vb_number.h"

#include <gtest/gtest.h>

#include "raised_error.h"

#include <cmath>
#include <functional>

using namespace automation;

TEST(VariantTest, KindsAreNumberedAsVbVarType) {
    EXPECT_EQ(Variant().type(), VarType::Empty);
    EXPECT_EQ(Variant::null().type(), VarType::Null);
    // VB's Integer has 16 bits and its Long 32, so a C++ int becomes a Long.
    EXPECT_EQ(Variant(std::int16_t(1)).type(), VarType::Integer);
    EXPECT_EQ(Variant(1).type(), VarType::Long);
    EXPECT_EQ(Variant(std::int64_t(1)).type(), VarType::LongLong);
    EXPECT_EQ(Variant(1.0f).type(), VarType::Single);
    EXPECT_EQ(Variant(1.0).type(), VarType::Double);
    EXPECT_EQ(Variant::date(1).type(), VarType::Date);
    // C++ would rather turn a literal's pointer into bool than into a string class, so without
    // care for this type the value would be a Boolean.
    EXPECT_EQ(Variant("x").type(), VarType::String);
    EXPECT_EQ(Variant(true).type(), VarType::Boolean);
    EXPECT_EQ(Variant(ByteArray{1}).type(), VarType::ByteArray);
    // long long and std::int64_t can be different C++ types of the same size; both must give
    // LongLong.
    EXPECT_EQ(Variant(5LL).type(), VarType::LongLong);
    EXPECT_EQ(Variant(std::string_view("sv")).toString(), "sv");
    // VB's array flag 8192 plus 17 for Byte.
    EXPECT_EQ(static_cast<int>(VarType::ByteArray), 8209);
}

// A Double is written with up to 15 significant digits. The form changes at 1E+15 and below
// 0.0001: 123456789012345 stays plain and 0.00001 becomes 1E-05. The prefix &H reads as hex, so
// &H10 is 16.
TEST(VariantTest, TextToNumberAndBack) {
    struct Case {
        const char* text;
        double number;
        const char* back;
    } cases[] = {
        {"12", 12, "12"},
        {" -3.5 ", -3.5, "-3.5"},
        {"1.5E3", 1500, "1500"},
        {".25", 0.25, "0.25"},
        {"&H10", 16, "16"},
        {"1E15", 1e15, "1E+15"},
        {"0.00001", 1e-5, "1E-05"},
        {"0.0001", 1e-4, "0.0001"},
        {"123456789012345", 123456789012345.0, "123456789012345"},
        {"0.1", 0.1, "0.1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        double value = Variant(c.text).toDouble();
        EXPECT_DOUBLE_EQ(value, c.number);
        EXPECT_EQ(Variant(value).toString(), c.back);
    }
    // A Single is written with 7 significant digits, not 15.
    EXPECT_EQ(Variant(1.0f / 3.0f).toString(), "0.3333333");
    // The whole text has to be a number; a numeric beginning isn't enough.
    EXPECT_EQ(raisedErrorNumber([] { Variant("12abc").toDouble(); }), vb_error::kTypeMismatch);
    EXPECT_EQ(raisedErrorNumber([] { Variant("1,5").toDouble(); }), vb_error::kTypeMismatch);
}

TEST(VariantTest, WholeNumberConversionsRoundHalfToEvenAndCheckRange) {
    // Halves go to the even neighbour, so 2.5 gives 2 while 3.5 gives 4.
    EXPECT_EQ(Variant(2.5).toInt16(), 2);
    EXPECT_EQ(Variant(3.5).toInt16(), 4);
    EXPECT_EQ(Variant("-2.5").toInt32(), -2);
    EXPECT_EQ(Variant(32767).toInt16(), 32767);
    EXPECT_EQ(raisedErrorNumber([] { Variant(32768).toInt16(); }), vb_error::kOverflow);
    EXPECT_EQ(raisedErrorNumber([] { Variant(3e9).toInt32(); }), vb_error::kOverflow);
    // A double can't hold this number and would round it to 2^63, out of range, so the text has to
    // be read without passing through one.
    EXPECT_EQ(Variant("9223372036854775807").toInt64(), INT64_MAX);
    EXPECT_EQ(Variant(INT64_MAX).toInt64(), INT64_MAX);
    EXPECT_EQ(Variant(INT64_MIN).convertTo(VarType::LongLong).toInt64(), INT64_MIN);
    EXPECT_EQ(Variant(true).toInt32(), -1);
}

TEST(VariantTest, BooleanFromNumbersAndTexts) {
    EXPECT_TRUE(Variant(2).toBool());
    // Tested against zero before any rounding: as a whole number -0.5 would round to 0 and give
    // False.
    EXPECT_TRUE(Variant(-0.5).toBool());
    EXPECT_FALSE(Variant(0).toBool());
    EXPECT_TRUE(Variant("true").toBool());
    EXPECT_FALSE(Variant(" FALSE ").toBool());
    EXPECT_TRUE(Variant("-1").toBool());
    EXPECT_FALSE(Variant().toBool());
    EXPECT_EQ(Variant(true).toString(), "True");
    EXPECT_EQ(raisedErrorNumber([] { Variant("yes").toBool(); }), vb_error::kTypeMismatch);
}

TEST(VariantTest, NullRaisesInvalidUseOfNullAndEmptyIsZero) {
    for (auto convert : std::vector<std::function<void(const Variant&)>>{
             [](const Variant& v) { v.toString(); }, [](const Variant& v) { v.toDouble(); },
             [](const Variant& v) { v.toInt32(); }, [](const Variant& v) { v.toBool(); },
             [](const Variant& v) { v.toDate(); }, [](const Variant& v) { v.toBytes(); }}) {
        EXPECT_EQ(raisedErrorNumber([&] { convert(Variant::null()); }), vb_error::kInvalidUseOfNull);
    }
    EXPECT_EQ(Variant().toString(), "");
    EXPECT_EQ(Variant().toInt32(), 0);
    // The conversion for callers that accept Null; toString raises for the same value.
    EXPECT_EQ(Variant::null().textOrEmpty(), "");
    // convertTo passes Null through unchanged, while toInt32 raises for it.
    EXPECT_TRUE(Variant::null().convertTo(VarType::Long).isNull());
    EXPECT_TRUE(IsNumeric(Variant()));
    EXPECT_FALSE(IsNumeric(Variant::null()));
}

TEST(VariantTest, DatesCountDaysSince30December1899) {
    // Day zero is written as a time alone, so the base date itself doesn't appear.
    EXPECT_EQ(Variant::date(0).toString(), "00:00:00");
    EXPECT_EQ(Variant::date(1).toString(), "1899-12-31");
    // The fraction counts forward within the day even for negative dates: -1 is 29 December and
    // .25 is 06:00, not six hours earlier.
    EXPECT_EQ(Variant::date(-1.25).toString(), "1899-12-29 06:00:00");
    EXPECT_EQ(Variant::date(0.5).toString(), "12:00:00");
    EXPECT_DOUBLE_EQ(Variant("2004-02-29").toDate(), 38046);
    EXPECT_DOUBLE_EQ(Variant("2004-02-29 18:00:00").toDate(), 38046.75);
    // toDate returns a plain double, so the new Variant is a Double and is written as a number,
    // not as a date.
    EXPECT_EQ(Variant(Variant("2004-02-29 18:00:00").toDate()).toString(), "38046.75");
    EXPECT_EQ(Variant::date(38046.75).toString(), "2004-02-29 18:00:00");
    EXPECT_EQ(raisedErrorNumber([] { Variant("2004-02-30").toDate(); }), vb_error::kTypeMismatch);
    // The number itself is valid but lies beyond the dates VB has, hence Overflow and not Type
    // mismatch.
    EXPECT_EQ(raisedErrorNumber([] { Variant(1e10).toDate(); }), vb_error::kOverflow);
    EXPECT_TRUE(IsDate(Variant("12:30")));
    EXPECT_FALSE(IsNumeric(Variant::date(3)));
}

TEST(VariantTest, StrGivesNumbersNotBelowZeroALeadingBlank) {
    // The blank stands where a minus sign would. Numeric text gets it as well, but a Boolean is
    // written as its word without one.
    const std::pair<Variant, const char*> cases[] = {
        {Variant(std::int32_t{5}), " 5"}, {Variant(-2.5), "-2.5"}, {Variant(0.0), " 0"},
        {Variant("7.25"), " 7.25"},       {Variant(true), "True"}, {Variant(std::int64_t{-3}), "-3"},
    };
    for (const auto& [value, text] : cases) EXPECT_EQ(Str(value), text) << text;
    EXPECT_EQ(raisedErrorNumber([] { Str(Variant::null()); }), vb_error::kInvalidUseOfNull);
    EXPECT_EQ(raisedErrorNumber([] { Str(Variant("abc")); }), vb_error::kTypeMismatch);
}

TEST(VariantTest, CurrencyAndDecimalKeepExactDigits) {
    // Currency keeps four decimals, so 12.34567 becomes 12.3457.
    EXPECT_EQ(Variant(Currency::fromDouble(12.34567)).toString(), "12.3457");
    EXPECT_EQ(Variant(Currency::fromDouble(-0.5)).toString(), "-0.5");
    // These 23 digits are more than a double holds, so the text must reach Decimal directly.
    EXPECT_EQ(Variant("12345678901234567890.123").toDecimal().toString(), "12345678901234567890.123");
    EXPECT_EQ(Variant(Variant("0.10").toDecimal()).toString(), "0.1");
    EXPECT_DOUBLE_EQ(Variant(*Decimal::parse("-0.0012")).toDouble(), -0.0012);
}

TEST(VariantTest, BytesAndObjects) {
    // Starts with a zero byte, which would cut the data short if it were handled as a C string.
    ByteArray bytes{0, 1, 255};
    EXPECT_EQ(Variant(bytes).toBytes(), bytes);
    EXPECT_EQ(Variant("ab").toBytes(), (ByteArray{'a', 'b'}));
    struct Thing : Object {
        int value = 7;
    };
    auto thing = std::make_shared<Thing>();
    Variant held(thing);
    EXPECT_EQ(held.object<Thing>()->value, 7);
    // A number holds no object, and asking for one raises instead of giving a null pointer.
    EXPECT_EQ(raisedErrorNumber([] { Variant(1).toObject(); }), vb_error::kTypeMismatch);
    EXPECT_EQ(Variant::errorValue(5).toString(), "Error 5");
}
