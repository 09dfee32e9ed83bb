/*
 * Checks the search, replace and scanning functions for SQL text against tables of inputs and
 * expected answers. Positions count from 1 in bytes, and 0 stands for "not found" in the searches.
 * The skip functions answer one past the end instead, so that scanning can go on from their
 * result. The word readers take the position by reference and move it, so the order of their calls
 * in a test matters.
 */
#include "zelk/sql_keyword_search.h"

#include "raised_error.h"

#include <gtest/gtest.h>

using namespace zelk;

// A match must be a whole word outside quotes and brackets, in upper or lower case. A dot ends a
// name but an underscore does not: "x.from y" gives 3, "x.from_y" gives 0. An unclosed quote hides
// the rest of the text.
TEST(FindSqlKeywordTest, Cases) {
    struct Case {
        // The search begins here, but the answer still counts from the start of the whole text.
        // Starting at 12, inside the first "from", finds the second one at 29; starting at 30,
        // inside that one, finds nothing.
        std::size_t start;
        std::string text;
        // Blanks and brackets in the word are matched too: " FROM " answers 9, the place of the
        // blank before the keyword at 10.
        std::string word;
        std::size_t position;
    };
    const std::vector<Case> cases = {
        {1, "select 'from' from t", "from", 15},
        {1, "select fromage from t", "from", 16},
        {1, "x.from_y", "from", 0},
        {1, "x.from y", "from", 3},
        {1, "SELECT a FROM t", "from", 10},
        {1, "select \"from\" from t", "from", 15},
        {1, "select [from x] from t", "from", 17},  // a bracketed name holds no keyword
        {1, "select a from [pg].[order into] into t", "into", 33},
        {1, "update [my set] set x = 1", "set", 17},
        {1, "select 'it''s from here' from t", "from", 26},
        {1, "select \"a'b\" from t where c = 'x\"y'", "where", 21},
        {1, "select a\r\nfrom t\r\nwhere b = 1", "where", 19},
        {1, "select a\tfrom\tt", "from", 10},
        {1, "select a from t", " FROM ", 9},
        {1, "insert into t values(1)", "values()", 0},
        {1, "insert into t values()", "values()", 15},
        {1, "insert into tvalues()", "values()", 0},
        {12, "select a from t1, (select b from t2) x", "from", 29},
        {30, "select a from t1, (select b from t2) x", "from", 0},
        {1, "select nom from t where nom = 'caf\xC3\xA9 from'", "from", 12},
        {1, "select 'unclosed from t", "from", 0},
        {1, "select a from", "from", 10},
        {1, "from", "FROM", 1},
        {1, "", "from", 0},
        {40, "select a from t", "from", 0},
        {1, "update t set x=1 where _set=2", "set", 10},
        {1, "select count(*)cnt from t", "count(", 8},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FindSqlKeyword(c.start, c.text, c.word), c.position) << c.text << " / " << c.word;
}

TEST(FindSqlKeywordTest, LongTextsOverflowAndEmptyWordIsAnInvalidArgument) {
    // 32767 characters are still searched; one more raises error 6.
    const std::string longest(32767, 'a');
    EXPECT_EQ(FindSqlKeyword(1, longest + "", "b"), 0u);
    EXPECT_EQ(raisedErrorNumber([&] { FindSqlKeyword(1, longest + "a", "b"); }), 6);
    EXPECT_EQ(raisedErrorNumber([] { FindSqlKeyword(1, "select", ""); }), 5);
}

TEST(FindSqlKeywordTest, TheAnyLengthFormSearchesPastTheShortTextLimit) {
    const std::string statement =
        "select a from t where a in (" + std::string(40000, '1') + ") and 'from' <> b order by a";
    // rfind counts from 0, so 1 is added to compare it with a position that counts from 1.
    EXPECT_EQ(FindSqlKeywordAnyLength(1, statement, "ORDER"), statement.rfind("order") + 1);
    EXPECT_EQ(FindSqlKeywordAnyLength(10, statement, "from"), 10u);
    // The start itself is included, so 10 finds the keyword and 11 misses it; the later 'from' is
    // quoted and does not count.
    EXPECT_EQ(FindSqlKeywordAnyLength(11, statement, "from"), 0u);
}

TEST(KeywordReplaceTest, Cases) {
    std::string text = "select a from t where 'from' = b";
    ReplaceKeyword(text, "FROM", "FROM [x].");
    EXPECT_EQ(text, "select a FROM [x]. t where 'from' = b");
    // A keyword that is not in the text leaves it unchanged.
    ReplaceKeyword(text, "group", "x");
    EXPECT_EQ(text, "select a FROM [x]. t where 'from' = b");

    std::string message = "Column count do not match in $$ and $$";
    ReplaceFirst(message, "$$", "t1");
    EXPECT_EQ(message, "Column count do not match in t1 and $$");
    std::string exact = "Select a";
    // ReplaceFirst compares case exactly, unlike ReplaceKeyword, so "select" does not match
    // "Select".
    ReplaceFirst(exact, "select", "x");
    EXPECT_EQ(exact, "Select a");
}

TEST(TextSearchTest, EarliestLastAndCount) {
    std::size_t index = 99;
    const std::vector<std::string> marks = {",", "'", "\""};
    // The answer is the position of the earliest mark, and index receives that mark's place in the
    // list, counted from 0.
    EXPECT_EQ(FindEarliestOf(1, index, "a, 'x,y', b", marks), 2u);
    EXPECT_EQ(index, 0u);
    EXPECT_EQ(FindEarliestOf(3, index, "a, 'x,y', b", marks), 4u);
    EXPECT_EQ(index, 1u);
    EXPECT_EQ(FindEarliestOf(1, index, "abc", marks), 0u);
    // Without a match index goes back to 0, which is also the first mark's index, so only the
    // returned position tells whether something was found.
    EXPECT_EQ(index, 0u);
    EXPECT_EQ(FindEarliestOf(1, index, "abc", {}), 0u);
    // Both marks match at 3; the one listed first wins the tie.
    EXPECT_EQ(FindEarliestOf(1, index, "a from b", {"from", "fro"}), 3u);
    EXPECT_EQ(index, 0u);

    EXPECT_EQ(FindLastOfChars(1, "c:\\data\\x.txt", "\\/"), 8u);
    // The start is the lower limit of the search: the last backslash stands at 8, so nothing is
    // left from 9 on.
    EXPECT_EQ(FindLastOfChars(9, "c:\\data\\x.txt", "\\/"), 0u);
    EXPECT_EQ(FindLastOfChars(1, "", "/"), 0u);

    // Matches do not overlap: "aaaa" holds "aa" at 1 and 3, not at 2.
    EXPECT_EQ(CountOccurrences("aaaa", "aa"), 2u);
    EXPECT_EQ(CountOccurrences("a$$b$$", "$$"), 2u);
    EXPECT_EQ(CountOccurrences("abc", ""), 0u);

    EXPECT_EQ(TextBetween("select a, b into t from x", "select", "into"), "a, b");
    EXPECT_EQ(TextBetween("DBALIAS( x ):DSN", "(", ")"), "x");
    EXPECT_EQ(TextBetween("select a from x", "select", "into"), "");
    // The closing word counts only after the opening one, so an "into" in front gives an empty
    // text.
    EXPECT_EQ(TextBetween("into select", "select", "into"), "");
}

TEST(TextSearchTest, StartsWithWord) {
    EXPECT_TRUE(StartsWithWord("  \r\nSELECT\ta from t", "select"));
    EXPECT_FALSE(StartsWithWord("selected from t", "select"));
    // Something must follow the word, so a text that ends with it is refused.
    EXPECT_FALSE(StartsWithWord("select", "select"));
    EXPECT_FALSE(StartsWithWord("", "select"));
}

TEST(TextSearchTest, NextNonBlank) {
    struct Case {
        std::string text;
        std::size_t start;
        std::size_t position;
    };
    const std::vector<Case> cases = {
        {" \t\r\nx", 1, 5}, {"ab", 2, 2}, {"   ", 1, 0}, {"", 1, 0},
        {"ab", 3, 0},       {"ab", 9, 0}, {"a b", 2, 3}, {"a\r\n", 2, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(NextNonBlank(c.text, c.start), c.position) << c.text << " from " << c.start;
}

TEST(TextSearchTest, SkipWhitespaceAndComments) {
    EXPECT_EQ(SkipWhitespace(" \t\r\nx", 1), 5u);
    EXPECT_EQ(SkipWhitespace("   ", 1), 4u);
    EXPECT_EQ(SkipBlanks("ab", 2), 2u);
    // A start beyond the text is brought back to one past its end, here 3.
    EXPECT_EQ(SkipBlanks("ab", 7), 3u);

    struct Case {
        std::string text;
        std::size_t position;
    };
    const std::vector<Case> cases = {
        {"/* note */ create", 12},
        {"-- line\r\n  // other\n\tcreate", 22},
        {"  /* a */ /* b */ x", 19},
        {"/* never closed", 16},
        {"-- no line end", 15},
        {"   ", 4},
        {"a -- b", 1},
        {"/*/ x */y", 9},
    };
    for (const Case& c : cases) EXPECT_EQ(SkipComments(c.text, 1), c.position) << c.text;
}

TEST(TextSearchTest, WordsNamesAndTokens) {
    std::size_t pos = 1;
    const std::string text = "  update [a].t1 set x_1 = 2";
    EXPECT_EQ(NextWord(text, pos), "update");
    EXPECT_EQ(pos, 9u);
    EXPECT_EQ(NextQualifiedName(text, pos), "[a].t1");
    EXPECT_EQ(pos, 16u);
    EXPECT_EQ(NextWord(text, pos), "set");
    EXPECT_EQ(NextWord(text, pos), "x_1");
    // No word starts at "=", so the result is empty and pos stays there; calling again would not
    // get past it.
    EXPECT_EQ(NextWord(text, pos), "");
    EXPECT_EQ(pos, 25u);  // on the "="

    std::size_t token = 1;
    const std::string ddl = "create or\treplace";
    EXPECT_EQ(NextBlankToken(ddl, token), "create");
    EXPECT_EQ(token, 8u);
    EXPECT_EQ(NextBlankToken(ddl, token), "or");
    EXPECT_EQ(NextBlankToken(ddl, token), "replace");
    // Reading a token also steps over the blank after it. The last token ends at 17, the size of
    // the text, so the position becomes 19.
    EXPECT_EQ(token, ddl.size() + 2);
    EXPECT_EQ(NextBlankToken(ddl, token), "");
}
