/*
 * Checks the VB string functions and the conversions between numbers and texts by calling them
 * with literals. The string tests fix how positions count: from 1, with 0 for not found, in
 * characters for the plain forms and in bytes for the forms ending in B. The number tests separate
 * Val, which takes what it can from the start of a text, from IsNumeric and parseNumber, which
 * judge the text as a whole.
 */
#include "automation/vb_text.h"
#include "automation/vb_number.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

using namespace automation;

TEST(VbTextTest, PositionsAreOneBasedWithZeroForNotFound) {
    EXPECT_EQ(InStr("abcabc", "c"), 3u);
    // The start only limits where the search begins; the result still counts from the beginning of
    // the text, so it is 6, not 3.
    EXPECT_EQ(InStr(4, "abcabc", "c"), 6u);
    EXPECT_EQ(InStr(7, "abcabc", "c"), 0u);
    EXPECT_EQ(InStr(9, "abc", ""), 0u);
    EXPECT_EQ(InStr(2, "abc", ""), 2u);
    EXPECT_EQ(InStr("abc", "B"), 0u);
    EXPECT_EQ(InStr("abc", "B", CompareMethod::Text), 2u);
    EXPECT_EQ(InStrRev("a.b.c", "."), 4u);
    EXPECT_EQ(InStrRev("a.b.c", ".", 3), 2u);
    EXPECT_EQ(InStrRev("abc", "x"), 0u);
    EXPECT_EQ(Mid("abcdef", 2, 3), "bcd");
    EXPECT_EQ(Mid("abcdef", 5), "ef");
    EXPECT_EQ(Mid("abc", 4), "");
    EXPECT_EQ(Left("abc", 5), "abc");
    EXPECT_EQ(Right("abcdef", 2), "ef");
    EXPECT_EQ(Right("ab", 5), "ab");
}

// "h\u00e9llo" is five characters in six bytes; "\u20ac" is one character in three.
TEST(VbTextTest, CharacterFormsCountCharactersAndByteFormsBytes) {
    const std::string hello = "h\u00e9llo";
    EXPECT_EQ(Len(hello), 5u);
    EXPECT_EQ(LenB(hello), 6u);
    EXPECT_EQ(Mid(hello, 2, 1), "\u00e9");
    EXPECT_EQ(MidB(hello, 2, 2), "\u00e9");
    EXPECT_EQ(Mid(hello, 6), "");
    EXPECT_EQ(Left(hello, 2), "h\u00e9");
    EXPECT_EQ(LeftB(hello, 3), "h\u00e9");
    EXPECT_EQ(Right(hello, 4), "\u00e9llo");
    EXPECT_EQ(RightB(hello, 3), "llo");
    EXPECT_EQ(InStr(hello, "l"), 3u);
    EXPECT_EQ(InStrB(hello, "l"), 4u);
    EXPECT_EQ(InStr(4, hello, "l"), 4u);
    // An empty search text is found at the start position itself, up to one past the last
    // character: 6 for five characters, but no longer 7.
    EXPECT_EQ(InStr(6, hello, ""), 6u);
    EXPECT_EQ(InStr(7, hello, ""), 0u);
    EXPECT_EQ(InStr("\u20ac\u20acABC", "b", CompareMethod::Text), 4u);
    EXPECT_EQ(InStrRev("a\u00f1oa\u00f1o", "\u00f1"), 5u);
    EXPECT_EQ(InStrRev("a\u00f1oa\u00f1o", "\u00f1", 4), 2u);
    // A backward match must end at or before the start position: this one would cover characters 2
    // and 3, past 2.
    EXPECT_EQ(InStrRev("a\u00f1oa\u00f1o", "\u00f1o", 2), 0u);
    EXPECT_EQ(InStrRev("\u20ac", "x", 2), 0u);
    EXPECT_EQ(midView(" \u00e4\u00f6 \u00fc ", 2, 3), "\u00e4\u00f6 ");
    EXPECT_EQ(trimView(midView(" \u00e4\u00f6 \u00fc ", 2, 3)), "\u00e4\u00f6");
}

TEST(VbTextTest, TrimCaseReplaceAndSplit) {
    EXPECT_EQ(Trim("  a b \t "), "a b \t");  // VB trims blanks only
    EXPECT_EQ(LTrim("  x "), "x ");
    EXPECT_EQ(RTrim("  x "), "  x");
    EXPECT_EQ(UCase("straße"), "STRAßE");
    EXPECT_EQ(LCase("ÄbC"), "Äbc");
    EXPECT_EQ(Replace("it's", "'", "''"), "it''s");
    // Inserted text is not searched again, or this replacement would never end.
    EXPECT_EQ(Replace("aaa", "a", "aa"), "aaaaaa");
    EXPECT_EQ(Replace("xAx", "a", "-", CompareMethod::Text), "x-x");
    EXPECT_EQ(Split("a,,b", ","), (std::vector<std::string>{"a", "", "b"}));
    // An empty text splits into no parts at all, not into one empty part.
    EXPECT_TRUE(Split("", ",").empty());
    EXPECT_EQ(Join({"a", "b"}, ", "), "a, b");
    EXPECT_EQ(StrComp("abc", "ABD", CompareMethod::Text), -1);
    EXPECT_EQ(StrComp("b", "a"), 1);
    EXPECT_TRUE(equalsNoCase("Name", "NAME"));
}

TEST(VbNumberTest, ValReadsTheLeadingNumber) {
    EXPECT_DOUBLE_EQ(Val(" 1 2 3abc"), 123);
    EXPECT_DOUBLE_EQ(Val("-4.5e2x"), -450);
    EXPECT_DOUBLE_EQ(Val("abc"), 0);
    // An "e" without digits after it is no exponent, so the number ends before it.
    EXPECT_DOUBLE_EQ(Val("12e"), 12);
    EXPECT_TRUE(IsNumeric(" 1.5 "));
    EXPECT_FALSE(IsNumeric(""));
    EXPECT_FALSE(IsNumeric("1.5.2"));
    EXPECT_EQ(doubleText(-1.5e-7), "-1.5E-07");
    EXPECT_EQ(doubleText(1.0 / 3.0), "0.333333333333333");
    EXPECT_EQ(doubleText(1e20), "1E+20");
    EXPECT_EQ(doubleText(HUGE_VAL), "1.#INF");
    EXPECT_EQ(doubleText(-HUGE_VAL), "-1.#INF");
}

// A value that fits 16 bits is read as a signed Integer, so &HFFFF is -1, while &H10000 needs a
// Long and stays 65536. At 32 bits the sign applies again, and more than that is no number.
TEST(VbNumberTest, ReadsHexAndOctalLiteralsAsIntegersOrLongs) {
    struct Case {
        const char* text;
        std::optional<double> value;
    } cases[] = {
        {"&H10", 16}, {"&HFFFF", -1},   {"&H10000", 65536},  {"&hffffffff", -1},    {"&H123456789", std::nullopt},
        {"&O17", 15}, {"&o177777", -1}, {"&O200000", 65536}, {"&O8", std::nullopt}, {"&O", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(parseNumber(c.text), c.value) << c.text;
}
