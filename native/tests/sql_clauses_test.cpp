// Keywords, clauses and select lists of statement texts.

#include <gtest/gtest.h>

#include "sql_clauses.h"
#include "sql_text.h"
#include "sqltext/scanner.h"
#include "sqltext_cases.h"

namespace vumo {
namespace {

// Pins how SQL statement text is searched and what is built from the hits. The lowest level finds
// keywords, markers and blank-tolerant patterns, and is held to skipping quoted text; table names,
// describe queries and select lists are then checked on whole statements. Positions are zero-based
// offsets into the statement, and a failed search gives kNone or an empty optional. The tests
// share no state, so they can run in any order.
TEST(SqlClauses, KeywordsStandAtWordBoundariesOutsideQuotes) {
    EXPECT_EQ(findKeyword("SELECT a FROM t", "FROM"), 9u);
    EXPECT_EQ(findKeyword("SELECT fromage FROM t", "FROM"), 15u);
    // Matching ignores case: the lowercase word passes over the quoted text at 8 and finds FROM at
    // 14.
    EXPECT_EQ(findKeyword("SELECT 'from' FROM t", "from"), 14u);
    EXPECT_EQ(findKeyword("SELECT FROMAGE", "FROM"), kNone);
    // An underscore belongs to the word, so a_from holds no separate FROM.
    EXPECT_EQ(findKeyword("SELECT a_from", "FROM"), kNone);
    EXPECT_EQ(findOutsideQuotes("x 'a = ?' a = ?", "a = ?"), 10u);
}

TEST(SqlClauses, KeywordsAndMarkersStandWhereTheToolkitFindsThem) {
    for (const auto& c : sqltext::cases::kStatements) {
        // The toolkit's scanner serves as an independent reference: both must give the same
        // position for the word, and the marker count must equal the number of ? tokens.
        EXPECT_EQ(findKeyword(c.statement, c.word), sqltext::findWord(c.statement, c.word)) << c.statement;
        int markers = 0;
        for (const auto& token : sqltext::tokenize(c.statement)) markers += sqltext::isPunct(c.statement, token, '?');
        EXPECT_EQ(countOutsideQuotes(c.statement, '?'), markers) << c.statement;
    }
}

TEST(SqlClauses, PatternBlanksMatchAnyRunOrNone) {
    const auto spaced = findPattern("SET Qty  =   ? WHERE", " = ?");
    ASSERT_TRUE(spaced);
    // The match starts at the first blank after Qty, offset 7, and its end is one past the marker
    // at 13, so both runs of blanks belong to it.
    EXPECT_EQ(spaced->start, 7u);
    EXPECT_EQ(spaced->end, 14u);
    const auto tight = findPattern("Id=?", " = ?");
    ASSERT_TRUE(tight);
    // A blank in the pattern may also match nothing, so here the match starts at the equals sign
    // itself.
    EXPECT_EQ(tight->start, 2u);
    EXPECT_FALSE(findPattern("a = '= ?'", "= ?x"));
}

TEST(SqlClauses, StatementTables) {
    EXPECT_EQ(statementTableName("SELECT a FROM t1, t2"), "t1");
    EXPECT_EQ(statementTableName("INSERT INTO t(a) VALUES (?)"), "t");
    EXPECT_EQ(statementTableName("  delete from Orders where id = 1"), "Orders");
    EXPECT_EQ(statementTableName("UPDATE Items SET a = 1"), "Items");
    EXPECT_EQ(statementTableName("CREATE TABLE x (a int)"), std::nullopt);
}

// A quoted or bracketed name (a table, or a column compared with "= ?") is one word up to its
// closing quote, blanks and stops inside it.
TEST(SqlClauses, QuotedNamesKeepTheirBlanks) {
    const struct {
        std::string_view statement, table, describe;
    } cases[] = {
        {"INSERT INTO \"order details\"(id, v) VALUES(?, ?)", "\"order details\"",
         "SELECT id, v FROM \"order details\" WHERE 1=2"},
        {"INSERT INTO `order details` VALUES(?)", "`order details`", "SELECT * FROM `order details` WHERE 1=2"},
        {"INSERT INTO [order details] (id) VALUES(?)", "[order details]", "SELECT id FROM [order details] WHERE 1=2"},
        {"INSERT INTO \"a\"\"(b\" (id) VALUES(?)", "\"a\"\"(b\"", "SELECT id FROM \"a\"\"(b\" WHERE 1=2"},
        {"UPDATE \"order, details\" SET v = ? WHERE id = ?", "\"order, details\"",
         "SELECT v, id FROM \"order, details\" WHERE 1=2"},
        {"DELETE FROM `order details` WHERE id = ?", "`order details`", "SELECT id FROM `order details` WHERE 1=2"},
        {"SELECT s.id FROM \"order details\" s", "\"order details\"", ""},
        {"UPDATE Items SET \"unit price\" = ?, `a b`=? WHERE [order id] = ?", "Items",
         "SELECT \"unit price\", `a b`, [order id] FROM Items WHERE 1=2"},
        {"UPDATE t SET \"x\"\"y z\" = ? WHERE \"a = ?\" = ?", "t", "SELECT \"x\"\"y z\", \"a = ?\" FROM t WHERE 1=2"},
        {"DELETE FROM t WHERE (\"unit, price\" = ?) AND [a(b] = ?", "t",
         "SELECT \"unit, price\", [a(b] FROM t WHERE 1=2"},
        // a bracketed name holds no keyword, marker or pattern
        {"UPDATE [t set u] SET [a = ?b] = ? WHERE [c]]d] = ?", "[t set u]",
         "SELECT [a = ?b], [c]]d] FROM [t set u] WHERE 1=2"},
        {"SELECT [x from y], z FROM [order details] o", "[order details]", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(statementTableName(c.statement), std::string(c.table)) << c.statement;
        // The SELECT cases leave describe empty, because only write statements get a describe
        // query; for them the table name alone is checked.
        if (!c.describe.empty()) {
            EXPECT_EQ(describeQueryForWrite(c.statement), std::string(c.describe)) << c.statement;
        }
    }
}

TEST(SqlClauses, DescribeQueriesOfWriteStatements) {
    // Columns come in marker order, SET before WHERE, and 1=2 is never true, so the query yields
    // column descriptions but no rows.
    EXPECT_EQ(describeQueryForWrite("UPDATE Items SET Qty = ? WHERE Id=?"), "SELECT Qty, Id FROM Items WHERE 1=2");
    EXPECT_EQ(describeQueryForWrite("INSERT INTO Items VALUES (?, ?)"), "SELECT * FROM Items WHERE 1=2");
    EXPECT_EQ(describeQueryForWrite("INSERT INTO Items (A, B) VALUES (?, ?)"), "SELECT A, B FROM Items WHERE 1=2");
    EXPECT_EQ(describeQueryForWrite("DELETE FROM t WHERE (a = ?) AND b = ?"), "SELECT a, b FROM t WHERE 1=2");
    EXPECT_EQ(describeQueryForWrite("SELECT * FROM t"), std::nullopt);
}

TEST(SqlClauses, SelectListsAreCutAtCommas) {
    const auto select = splitSelectList("SELECT notes, id FROM t");
    ASSERT_TRUE(select);
    EXPECT_EQ(select->fromPosition, 17u);
    // The blank after a comma is dropped but the one before FROM stays, hence the trailing blank
    // in the last item.
    EXPECT_EQ(select->items, (std::vector<std::string>{"notes", "id "}));
    const auto quoted = splitSelectList("select 'a,b' x, f(c, d) from t");
    ASSERT_TRUE(quoted);
    // Quotes protect a comma but parentheses do not, so f(c, d) falls into two items and the item
    // count can exceed the number of result columns.
    EXPECT_EQ(quoted->items, (std::vector<std::string>{"'a,b' x", "f(c", "d) "}));
    // Refused in turn: no word boundary after SELECT, no FROM, and a statement that is not a
    // SELECT.
    EXPECT_FALSE(splitSelectList("SELECTa FROM t"));
    EXPECT_FALSE(splitSelectList("SELECT a"));
    EXPECT_FALSE(splitSelectList("UPDATE t SET a = 1"));
}

}  // namespace
}  // namespace vumo
