/*
 * Checks the functions that cut SQL statements into clauses, target tables and column names, and
 * the three splits built for statements whose source and target lie in different databases. Such a
 * split turns one statement into a select that reads the source and a parameterised or unfinished
 * statement that writes the target. Results come back through reference arguments, and statements
 * that do not fit raise numbered engine errors.
 */
#include "sql/sql_clauses.h"
#include "sql/sql_distributed_split.h"
#include "zelk/engine_errors.h"

#include "raised_error.h"

#include <gtest/gtest.h>

using namespace zelk;

TEST(ExtractClauseTest, Cases) {
    struct Case {
        std::string text, startWord, endWord, clause;
        std::size_t startPos, endPos;
    };
    // Positions count from 1 and point at the two words themselves: in the first row, set begins
    // at 10 and where at 18. An empty end word means up to the end of the text, giving its length
    // plus one, here 38 for 37 characters. If either word is missing, the clause is empty and both
    // positions are 0; a where inside quotes does not count.
    const std::vector<Case> cases = {
        {"update t set a=1 where b=2", "set", "where", "a=1", 10, 18},
        {"select a from t where b = 'x where y'", "where", "", "b = 'x where y'", 17, 38},
        {"select a\r\nfrom t\r\nwhere b=1\r\norder by a", "from", "where", "t", 11, 19},
        {"select a from t", "where", "", "", 0, 0},
        {"select a from t", "select", "into", "", 0, 0},
    };
    for (const Case& c : cases) {
        std::size_t a = 99, b = 99;
        EXPECT_EQ(ExtractClause(c.text, c.startWord, c.endWord, a, b), c.clause) << c.text;
        EXPECT_EQ(a, c.startPos) << c.text;
        EXPECT_EQ(b, c.endPos) << c.text;
    }
}

TEST(ExtractTargetTableTest, Cases) {
    struct Case {
        std::string statement, table;
    };
    // For an insert the column list stays with the table, and for an update the whole table list
    // is returned. A delete gives empty text without an error, while a plain select, or an insert
    // without into, raises 46.
    const std::vector<Case> cases = {
        {"select a, b into [z].T from [x].X where c=1", "[z].T"},
        {"insert into [b].t2 (c1, c2) values (?, ?)", "[b].t2 (c1, c2)"},
        {"insert into [b].t2 select * from [a].t1", "[b].t2"},
        {"update [a].t x, [b].u y set x.c = y.v where x.k = y.k", "[a].t x, [b].u y"},
        {"UPDATE\r\n  [a].t\r\nSET c = 1", "[a].t"},
        {"delete from t", ""},
    };
    for (const Case& c : cases) {
        std::size_t a = 7, b = 7;
        EXPECT_EQ(ExtractTargetTable(c.statement, a, b), c.table) << c.statement;
    }
    std::size_t a = 0, b = 0;
    EXPECT_EQ(raisedErrorNumber([&] { ExtractTargetTable("select a from t", a, b); }), EngineErrorNumber(46));
    EXPECT_EQ(raisedErrorNumber([&] { ExtractTargetTable("insert t values(1)", a, b); }), EngineErrorNumber(46));
}

TEST(SetClauseTest, SplitsAssignments) {
    std::string columns, values;
    // Each assignment is cut at its first equals sign outside quotes, so 'a=b' stays whole. The
    // return value is the number of assignments.
    EXPECT_EQ(SplitSetClause("x.c1 = y.p1 ,x.c2= 'a=b'", columns, values), 2u);
    EXPECT_EQ(columns, "x.c1, x.c2");
    EXPECT_EQ(values, "y.p1, 'a=b'");
    EXPECT_EQ(raisedErrorNumber([&] { SplitSetClause("a = 1, b", columns, values); }), EngineErrorNumber(50));
}

// The number is the place in the text, counted from 1, where the search begins: starting at 9
// skips x.a and finds just k. CollectTableColumns wants the qualifier in the exact case;
// CollectQualifiedColumns does not, and keeps the first spelling of a repeated column. The
// placeholder literals are split so that the 3 is not taken into the hex escape \x01.
TEST(ColumnNamesTest, CollectAndSelectItemName) {
    EXPECT_EQ(CollectTableColumns("where x.k = y.k and x.k2 = y.k2 or x.k = 1", "x", 1), "k, k2");
    EXPECT_EQ(CollectTableColumns("x.a, y.b where x.k = 1", "x", 9), "k");
    EXPECT_EQ(CollectTableColumns("where X.k = 1", "x", 1), "");

    using Names = std::vector<std::string>;
    EXPECT_EQ(CollectQualifiedColumns("where X.k = y.k and x.K2 = y.k2 or x.k = 1", "x", 1), (Names{"k", "K2"}));
    EXPECT_EQ(CollectQualifiedColumns("where xn.k = n.id and n.ID > 0", "n", 1), (Names{"id"}));
    EXPECT_EQ(CollectQualifiedColumns("x.a, y.b where x.k = 1", "x", 9), (Names{"k"}));
    EXPECT_EQ(CollectQualifiedColumns("where y.k = 1", "x", 1), Names{});
    // names in brackets or backquotes, and quoted names set aside as placeholders, stay as written
    EXPECT_EQ(CollectQualifiedColumns("where x.[made at] = y.k and x.`b c` = 1 and x.\x01"
                                      "3\x02 = 2",
                                      "x", 1),
              (Names{"[made at]", "`b c`",
                     "\x01"
                     "3\x02"}));
    // A bracket that is never closed gives no column at all.
    EXPECT_EQ(CollectQualifiedColumns("where x.[open = 1", "x", 1), Names{});

    // The name is the last word, after an alias or a qualifier, and comes back in lower case.
    EXPECT_EQ(SelectItemName(" t.Amount AS Total "), "total");
    EXPECT_EQ(SelectItemName("[a].t1 X"), "x");
    EXPECT_EQ(SelectItemName("Price"), "price");
    EXPECT_EQ(SelectItemName("basket b"), "b");
}

TEST(DistributedSplitTest, SelectInto) {
    std::string select, insert, table;
    SplitSelectInto("select a, b into T from X where c=1", select, insert, table);
    EXPECT_EQ(select, "select a, b from X where c=1");
    // The parentheses after values are left empty, and the two blanks before it are part of the
    // exact text expected.
    EXPECT_EQ(insert, "insert into T  values()");
    EXPECT_EQ(table, "T");

    SplitSelectInto("SELECT *\r\nINTO [z].copy\r\nFROM [a].orders o WHERE o.note = 'into from'", select, insert, table);
    // Just the into clause is cut out: the line break before FROM and the quoted 'into from'
    // remain.
    EXPECT_EQ(select, "SELECT *\r\nFROM [a].orders o WHERE o.note = 'into from'");
    EXPECT_EQ(insert, "insert into [z].copy  values()");
}

TEST(DistributedSplitTest, InsertSelect) {
    // The arguments start with text in them to show that old contents are replaced, not added to.
    std::string select = "keep", insert = "keep", table = "keep";
    SplitInsertSelect("insert into T select a from X", select, insert, table);
    EXPECT_EQ(select, "select a from X");
    EXPECT_EQ(insert, "insert into T values()");
    EXPECT_EQ(table, "T");
}

TEST(DistributedSplitTest, Update) {
    std::string select, update, table;
    SplitDistributedUpdate("update [a].t x, [b].u y set x.c = y.v where x.k = y.k", select, update, table);
    // The select returns first the new values and then the target's key columns, in the same order
    // as the question marks of the update. Here y.v fills c=? and x.k fills k=?, so changing one
    // order without the other would bind values to the wrong columns.
    EXPECT_EQ(select, "select y.v, x.k from [a].t x, [b].u y where x.k = y.k");
    EXPECT_EQ(update, "update [a].t set c=? where k=?");
    EXPECT_EQ(table, "[a].t x");

    // The target is found by the qualifier left of the equals signs, not by its place in the list:
    // x leads to [a].t, though it is named second. The select keeps the table list in its given
    // order.
    SplitDistributedUpdate(
        "update [b].u y, [a].t x\r\nset x.c1 = y.p1, x.c2 = y.p2\r\nwhere x.k1 = y.k1 and x.k2 = y.k2", select, update,
        table);
    EXPECT_EQ(select, "select y.p1, y.p2, x.k1, x.k2 from [b].u y, [a].t x\nwhere x.k1 = y.k1 and x.k2 = y.k2");
    EXPECT_EQ(update, "update [a].t set c1=?, c2=? where k1=? and k2=?");
    EXPECT_EQ(table, "[a].t x");

    // Correlation names in capitals still find the target: the last table is the source here.
    SplitDistributedUpdate("update [a].t X, [b].u Y set X.c = Y.v where X.k = Y.k", select, update, table);
    EXPECT_EQ(update, "update [a].t set c=? where k=?");
    EXPECT_EQ(table, "[a].t X");
}

TEST(DistributedSplitTest, UpdateFailures) {
    std::string s, u, t;
    // Returns the number of the error that the split raises for one statement.
    auto split = [&](const std::string& statement) {
        return raisedErrorNumber([&] { SplitDistributedUpdate(statement, s, u, t); });
    };
    // The codes tell the causes apart: 43 for assignments to two different tables, 48 for a column
    // without a qualifier, even if an earlier one has it, 46 for a missing where, and 50 for an
    // assignment without an equals sign. The last statement lacks both where and the equals sign
    // and gives 50, so the assignments are checked first.
    EXPECT_EQ(split("update [a].t x, [b].u y set x.c = y.v, z.d = y.w where x.k = y.k"), EngineErrorNumber(43));
    EXPECT_EQ(split("update [a].t x, [b].u y set c = 1 where x.k = y.k"), EngineErrorNumber(48));
    EXPECT_EQ(split("update [a].t x, [b].u y set x.c = y.v, d = 2 where x.k = y.k"), EngineErrorNumber(48));
    EXPECT_EQ(split("update [a].t x, [b].u y set x.c = y.v"), EngineErrorNumber(46));
    EXPECT_EQ(split("update [a].t x set x.c"), EngineErrorNumber(50));
}
