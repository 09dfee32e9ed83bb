// The catalogue files the native library writes, read back: the tokens of a line, and a file
// as a recordset of texts.

#include "aliases/catalogue_file_reader.h"
#include "alias_test_support.h"

#include "automation/engine_error.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

using namespace zelk;
using namespace zelk::test_support;
using Rows = std::vector<std::vector<std::optional<std::string>>>;

// A separator ends the token before it, so a leading or doubled one gives an empty token, while
// one at the end of the line adds nothing: "|" gives one empty token and "a|b|" only two.
TEST(CatalogueFileReader, TokensOfALine) {
    struct Case {
        std::string line;
        std::vector<std::string> tokens;
    } cases[] = {
        {"a|b|c", {"a", "b", "c"}},
        {"a|b|", {"a", "b"}},
        {"|a", {"", "a"}},
        {"a||b", {"a", "", "b"}},
        {"", {}},
        {"|", {""}},
        {"abc", {"abc"}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> tokens;
        std::size_t start = 1;
        // Were GetNextToken to return true without setting the token, this text would show up in
        // the list.
        std::string token = "unchanged";
        while (GetNextToken(start, c.line, '|', token)) tokens.push_back(token);
        EXPECT_EQ(tokens, c.tokens) << c.line;
    }
}

TEST(CatalogueFileReader, FilesBecomeRecordsetsOfTexts) {
    const std::string folder = tarnwick::testing::makeTempFolder("catalogue");
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // FileToRst opens it.
    std::ofstream(folder + "/c.txt")
        << "ColumnName,DataType,Length,\r\nid,INTEGER,10\r\namount,NUMERIC(9,2),9\r\nx\r\n";
    auto recordset = FileToRst(folder + "/c.txt", ',');
    ASSERT_TRUE(recordset);
    // The recordset comes back standing past its last row, although it holds three.
    EXPECT_TRUE(recordset->eof());
    ASSERT_EQ(recordset->fields().count(), 3u);
    EXPECT_EQ(recordset->fields().item(1u).type(), ado::adVarChar);
    EXPECT_EQ(recordset->fields().item(1u).definedSize(), 255);
    // The comma inside "NUMERIC(9,2)" does not split the text, and the one-value line "x" is
    // filled up with nulls.
    EXPECT_EQ(rowTexts(*recordset),
              (Rows{{"id", "INTEGER", "10"}, {"amount", "NUMERIC(9,2)", "9"}, {"x", std::nullopt, std::nullopt}}));
    std::ofstream(folder + "/empty.txt");
    EXPECT_FALSE(FileToRst(folder + "/empty.txt", ','));
    EXPECT_THROW(FileToRst(folder + "/missing.txt", ','), automation::EngineError);
}

}  // namespace
