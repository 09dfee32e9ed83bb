// The checks of alias values and passwords, and the alias name a statement or table text
// starts with.

#include "facade/alias_registry.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

TEST(AliasValues, TheCheckTakesLettersDigitsAndSevenMarks) {
    struct Case {
        std::string value;
        bool valid;
        // What the value holds after the call. The check trims blanks at both ends in place, even
        // when it then refuses the value.
        std::string after;
    };
    const std::vector<Case> cases{
        {"Sales_2", true, "Sales_2"},
        {"  padded\t", false, "padded\t"},  // a TAB inside after trimming blanks
        {"  padded  ", true, "padded"},
        {"C:\\data/x.mdb;*", true, "C:\\data/x.mdb;*"},
        {"", true, ""},
        {"a b", false, "a b"},
        {"data-source", false, "data-source"},
        {"a#b", false, "a#b"},
        {"a$b", false, "a$b"},
        {"naïve", false, "naïve"},
        {"a=b", false, "a=b"},
    };
    for (const auto& c : cases) {
        std::string value = c.value;
        EXPECT_EQ(zelk::IsValidAliasValue(value), c.valid) << c.value;
        EXPECT_EQ(value, c.after) << c.value;
    }
}

TEST(AliasValues, UserIdsAndPasswordsTakeAnyLineOfText) {
    for (const std::string good :
         {"tarnwick-pg-test", "p@ss w#rd$", "(x", "a)b", "a;b c{d}e", "data-loader", " lead", "trail ", " both "})
        EXPECT_TRUE(zelk::IsValidCredentialValue(good)) << good;
    // Only a line break makes these values invalid; blanks at the ends, brackets and semicolons
    // are fine.
    for (const std::string bad : {"two\r\nlines", "new\nline"}) EXPECT_FALSE(zelk::IsValidCredentialValue(bad)) << bad;
}

TEST(AliasValues, ExtractAliasNameTakesTheBracketsBeforeTheFirstQualifier) {
    // The name is trimmed and lower-cased. It ends at the "]" directly before a ".", so "[a]x].t"
    // gives "a]x", and without such a pair the result is empty.
    const std::vector<std::pair<std::string, std::string>> cases{
        {"[ Sales ].Orders", "sales"},
        {"select * from [PG].t, [b].u", "pg"},
        {"Orders", ""},
        {"[open.t", ""},
        {"x[y].z", "y"},
        {"[a]x].t", "a]x"},
    };
    for (const auto& [text, alias] : cases) EXPECT_EQ(zelk::ExtractAliasName(text), alias) << text;
}

}  // namespace
