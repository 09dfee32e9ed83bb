/*
 * Checks three ways of reading a dotted object name, with parts that may stand in double quotes,
 * backquotes or brackets. SplitQualifiedName takes a name apart, IsObjectName decides whether a
 * text is one name and nothing more, and ObjectNameLength measures the name at the start of a
 * longer text. They differ on a quote left open: the first still returns the part, the second says
 * no, and the third gives 0.
 */
#include "sql/qualified_names.h"

#include <gtest/gtest.h>

namespace {

using zelk::NamePart;

// Writes the parts as one line, so "public . Orders" reads public|Orders and a quoted part gets q:
// in front. An empty list and one unquoted empty part both show as empty text.
std::string shown(const std::vector<NamePart>& parts) {
    std::string text;
    for (const auto& part : parts) text += std::string(text.empty() ? "" : "|") + (part.quoted ? "q:" : "") + part.name;
    return text;
}

TEST(QualifiedNames, PartsAreSplitAtDotsOutsideQuotes) {
    const std::vector<std::pair<std::string, std::string>> cases{
        {"orders", "orders"},
        {" public . Orders ", "public|Orders"},
        {"\"My.Schema\".\"Mixed \"\"Q\"\"\"", "q:My.Schema|q:Mixed \"Q\""},
        {"`db`.`t`", "q:db|q:t"},
        {"[tw mixed]", "q:tw mixed"},
        {"[a]]b].c", "q:a]b|c"},
        {"cat.sch.tbl", "cat|sch|tbl"},
        {"\"unclosed", "q:unclosed"},
        {"", ""},
    };
    for (const auto& [text, parts] : cases) EXPECT_EQ(shown(zelk::SplitQualifiedName(text)), parts) << text;
}

}  // namespace

namespace {

// At most three parts are allowed, and digits or $ may not begin an unquoted one. In "a"" the
// doubled quote stands for a quote inside the name, which is therefore still open at the end.
TEST(QualifiedNames, ObjectNamesAreNamesAndNothingElse) {
    const std::vector<std::pair<std::string, bool>> cases{
        {"orders", true},
        {" public . Orders ", true},
        {"\"My.Schema\".\"Mixed \"\"Q\"\"\"", true},
        {"`db`.`t`", true},
        {"[report (2)]", true},
        {"[a]]b].c", true},
        {"cat.sch.tbl", true},
        {"näme_1$", true},
        {"TW_ÄÖ", true},
        {"", false},
        {"a.b.c.d", false},
        {"a.", false},
        {".a", false},
        {"1abc", false},
        {"$x", false},
        {"\"unclosed", false},
        {"\"a\"\"", false},
        {"[a] b", false},
        {"t2 (x int); drop table victim; --", false},
        {"t; drop table victim", false},
        {"t -- comment", false},
        {"t/**/", false},
        {"t#", false},
        {"t'x'", false},
        {"\"t\"; drop table victim; --\"", false},
        {"t\ndrop", false},
    };
    for (const auto& [text, valid] : cases) EXPECT_EQ(zelk::IsObjectName(text), valid) << text;
}

}  // namespace

namespace {

// The name at the start of a text, its quoted parts whole whatever blanks they hold.
TEST(QualifiedNames, TheObjectNameAtTheStartIsMeasuredWhole) {
    // Blanks around a dot belong to the name, those after it do not.
    const std::vector<std::pair<std::string, std::string>> cases{
        {"orders", "orders"},
        {"orders A", "orders"},
        {"\"N(id); drop table canary; --\" x", "\"N(id); drop table canary; --\""},
        {"sales . \"Order Lines\"( a)", "sales . \"Order Lines\""},
        {"`a b`.`c`", "`a b`.`c`"},
        {"N(id); drop table canary; --", "N"},
        {"(x)", ""},
        {"\"unclosed name", ""},
    };
    for (const auto& [text, name] : cases) EXPECT_EQ(text.substr(0, zelk::ObjectNameLength(text)), name) << text;
}

}  // namespace
