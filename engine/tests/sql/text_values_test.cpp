/*
 * Checks the helpers that turn values into text, pad and quote it, read tagged values from a
 * connection line, classify single characters and look for files. Most answer odd input with an
 * empty text or false; the checks on error numbers show where they raise instead.
 */
#include "zelk/text_values.h"
#include "zelk/file_checks.h"
#include "zelk/sql_char_classes.h"

#include "raised_error.h"
#include "test_services.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace zelk;
using automation::Variant;

TEST(PadTextTest, Cases) {
    struct Case {
        std::string text;
        int width;
        std::string mode, result;
    };
    // Only the first letter of the mode counts, in either case, and width counts characters, not
    // UTF-8 bytes. A text that is too long keeps its start even in mode "r". When centering, the
    // right side gets half the spare blanks rounded to the even number: 3 spare give 1 and 2, 5
    // give 3 and 2. An unknown mode gives an empty text only if padding is needed.
    const std::vector<Case> cases = {
        {"ab", 5, "c", " ab  "},
        {"ab", 5, "l", "ab   "},
        {"abcdef", 3, "r", "abc"},
        {"ab", 3, "C", " ab"},
        {"ab", 7, "center", "   ab  "},
        {"ab", 5, "R", "   ab"},
        {"ab", 2, "x", "ab"},
        {"ab", 4, "x", ""},
        {"", 0, "l", ""},
        {"K\xC3\xB6ln", 6, "l", "K\xC3\xB6ln  "},
        {"K\xC3\xB6ln", 2, "l", "K\xC3\xB6"},
        {"\xC3\x85", 3, "c", " \xC3\x85 "},
    };
    for (const Case& c : cases) EXPECT_EQ(PadText(c.text, c.width, c.mode), c.result) << c.text << c.width << c.mode;
    EXPECT_EQ(raisedErrorNumber([] { PadText("a", -1, "l"); }), 5);
    EXPECT_EQ(raisedErrorNumber([] { PadText("a", 40000, "l"); }), 6);
}

TEST(TextValuesTest, ValuesAndQuotes) {
    // VariantText shows null as a word, while ValueText makes it empty.
    EXPECT_EQ(VariantText(Variant::null()), "NULL");
    EXPECT_EQ(VariantText(Variant(std::make_shared<automation::Object>())), "Object Value");
    EXPECT_EQ(VariantText(Variant(2.5)), "2.5");
    EXPECT_EQ(VariantText(Variant()), "");
    EXPECT_EQ(ValueText(Variant::null()), "");
    EXPECT_EQ(ValueText(Variant("  x y  ")), "x y");

    EXPECT_TRUE(SameText("Sales", "SALES"));
    EXPECT_FALSE(SameText("Sales", "Sale"));
    EXPECT_EQ(SingleQuoted("INTEGER"), "'INTEGER'");
    EXPECT_EQ(StripDoubleQuotes("\"My Table\""), "My Table");
    EXPECT_EQ(StripDoubleQuotes("\"x"), "\"x");
    // A single quote character is both first and last, but it is not a pair and stays.
    EXPECT_EQ(StripDoubleQuotes("\""), "\"");
}

TEST(TextValuesTest, TaggedValues) {
    const std::string line = "DBALIAS(a):DSN();DATABASE(c:\\x.mdb);UID( scott );PWD(";
    EXPECT_EQ(GetTaggedValue(line, "DSN"), "");
    EXPECT_EQ(GetTaggedValue(line, "DATABASE"), "c:\\x.mdb");
    EXPECT_EQ(GetTaggedValue(line, "UID"), "scott");
    // A value without its closing bracket reads as empty, just like an empty or a missing one.
    EXPECT_EQ(GetTaggedValue(line, "PWD"), "");
    EXPECT_EQ(GetTaggedValue(line, "SERVER"), "");
}

// A value comes back from its line as it went in, blanks at either end too (GetTaggedValue trims
// the blanks the line itself holds).
TEST(TextValuesTest, EscapedTaggedValuesComeBackWhole) {
    for (const std::string value : {" lead", "trail ", "  both  ", " ", "in side", "a(b)%c", "naïve "}) {
        const std::string line = "UID(" + EscapeTaggedValue(value) + ");PWD()";
        // The value is unescaped only after it has been cut out; the other way round its own
        // brackets would end it and its outer blanks would be trimmed.
        EXPECT_EQ(UnescapeTaggedValue(GetTaggedValue(line, "UID")), value) << line;
    }
    // Only blanks at the ends are coded, the inner one stays.
    EXPECT_EQ(EscapeTaggedValue(" a b "), "%20a b%20");
}

TEST(CharClassesTest, Cases) {
    EXPECT_TRUE(IsLetter("a"));
    // Only ASCII letters count, so an accented one is refused.
    EXPECT_FALSE(IsLetter("\xC3\xA9"));
    EXPECT_TRUE(IsDigit("7"));
    EXPECT_TRUE(IsLetterOrDigit("Z"));
    EXPECT_TRUE(IsIdentChar("_"));
    EXPECT_FALSE(IsIdentChar("."));
    EXPECT_TRUE(IsWhitespace("\t"));
    // Exactly one character is expected: two blanks are not whitespace. An empty text is false
    // here, but raises error 5 in IsLetter.
    EXPECT_FALSE(IsWhitespace("  "));
    EXPECT_FALSE(IsWhitespace(""));
    EXPECT_TRUE(CharInRange("m", "a", "z"));
    EXPECT_TRUE(CharInRange("\xC3", "\x80", "\xFF"));
    EXPECT_FALSE(CharInRange("A", "a", "z"));
    EXPECT_EQ(raisedErrorNumber([] { IsLetter(""); }), 5);
}

TEST(FileFoundTest, FilesOnly) {
    const std::string folder = tarnwick::testing::makeTempFolder("filefound");
    const std::string file = folder + "/data.txt";
    const std::string hidden = folder + "/.data.txt";
    // The unnamed stream closes at the end of the statement, so the file is complete before it is
    // looked for.
    std::ofstream(file) << "x";
    std::ofstream(hidden) << "x";
    EXPECT_TRUE(FileFound(file));
    // A name that starts with a dot is treated as not found although the file exists.
    EXPECT_FALSE(FileFound(hidden));
    EXPECT_FALSE(FileFound(folder));
    EXPECT_FALSE(FileFound(folder + "/missing.txt"));
    std::filesystem::remove_all(folder);
}
