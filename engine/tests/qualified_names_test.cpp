/*
 * Splits dotted names with SplitQualifiedName, renders the resulting parts as one text and
 * compares it with the expected text, case by case.
 */
#include "sql/qualified_names.h"

#include <gtest/gtest.h>

namespace {

using zelk::NamePart;

std::string shown(const std::vector<NamePart>& parts) {
    std::string text;
    // Parts are joined by a bar and quoted ones marked q:, so [a]]b].c must show as q:a]b|c.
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
