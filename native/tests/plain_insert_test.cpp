// Plain INSERT and UPDATE statements: which write statements can carry many rows at once.

#include <gtest/gtest.h>

#include "plain_insert.h"

namespace vumo {
namespace {

// Checks by example which SQL texts the two parsers accept and what they read from them. An
// accepted statement has only ? markers as values, and its table and column names come back as
// written, quotes included; a refused one gives an empty optional. A parsed INSERT can then be
// written again with its marker group repeated. Refused cases give only their text and false,
// since the other fields are not compared for them.
struct InsertCase {
    const char* statement;
    bool plain;
    const char* table = "";
    const char* columns = nullptr;  // null: no column list
    size_t markers = 0;
};

void PrintTo(const InsertCase& c, std::ostream* out) { *out << c.statement; }

class PlainInsertTest : public ::testing::TestWithParam<InsertCase> {};

TEST_P(PlainInsertTest, TellsPlainInsertsApart) {
    const InsertCase& c = GetParam();
    const std::optional<PlainInsert> insert = parsePlainInsert(c.statement);
    ASSERT_EQ(insert.has_value(), c.plain);
    // A refused statement has nothing more to compare, and reading through the empty optional
    // would be undefined.
    if (!insert) return;
    EXPECT_EQ(insert->table, c.table);
    EXPECT_EQ(insert->columns.has_value(), c.columns != nullptr);
    if (c.columns) {
        EXPECT_EQ(*insert->columns, c.columns);
    }
    EXPECT_EQ(insert->markers, c.markers);
}

// The third case still counts three markers despite uneven blanks and a final semicolon. A literal
// beside a marker, a second group or a clause after the group makes the statement not plain, even
// where it is valid SQL.
INSTANTIATE_TEST_SUITE_P(
    Statements, PlainInsertTest,
    ::testing::Values(InsertCase{"INSERT INTO t (a, b) VALUES (?, ?)", true, "t", "a, b", 2},
                      InsertCase{"insert into t(a,b) values(?,?)", true, "t", "a,b", 2},
                      InsertCase{
                          "  INSERT\r\n INTO\tsales.\"Order Lines\" (\"Qty\", `x y`, [z]) VALUES ( ? ,? , ? ) ; ", true,
                          "sales.\"Order Lines\"", "\"Qty\", `x y`, [z]", 3},
                      InsertCase{"INSERT INTO \"a\"\"b\" VALUES (?)", true, "\"a\"\"b\"", nullptr, 1},
                      InsertCase{"INSERT INTO t VALUES (?, ?, ?)", true, "t", nullptr, 3},
                      InsertCase{"INSERT INTO tëst (ä) VALUES (?)", true, "tëst", "ä", 1},
                      InsertCase{"INSERT INTO t (a, b) VALUES (?, 7)", false},
                      InsertCase{"INSERT INTO t (a, b) VALUES (?, '?')", false},
                      InsertCase{"INSERT INTO t (a) VALUES (?), (?)", false},
                      InsertCase{"INSERT INTO t (a) VALUES (?) RETURNING a", false},
                      InsertCase{"INSERT INTO t (a) VALUES (?) ON CONFLICT DO NOTHING", false},
                      InsertCase{"INSERT INTO t (a) SELECT ?", false},
                      InsertCase{"INSERT INTO t (a) VALUES (?); DELETE FROM t", false},
                      InsertCase{"INSERT INTO t (a) VALUES ()", false},
                      InsertCase{"INSERT INTO t (a VALUES (?)", false}, InsertCase{"INSERT INTO \"t VALUES (?)", false},
                      InsertCase{"INSERT INTOt (a) VALUES (?)", false},
                      InsertCase{"INSERT OR REPLACE INTO t (a) VALUES (?)", false},
                      InsertCase{"UPDATE t SET a = ? WHERE b = ?", false}, InsertCase{"", false}));

TEST(PlainInsert, RepeatsItsRowOfMarkers) {
    const std::optional<PlainInsert> insert = parsePlainInsert("INSERT INTO t (a, b) VALUES (?,?);");
    ASSERT_TRUE(insert);
    // The final semicolon is dropped; had it stayed, the added groups would come after the end of
    // the statement.
    EXPECT_EQ(insert->withRows(1), "INSERT INTO t (a, b) VALUES (?,?)");
    EXPECT_EQ(insert->withRows(3), "INSERT INTO t (a, b) VALUES (?,?), (?,?), (?,?)");
}

TEST(PlainUpdate, ReadsOnlyColumnsComparedWithMarkers) {
    const std::optional<PlainUpdate> update =
        parsePlainUpdate("UPDATE s.\"T 1\" SET name = ?, \"Amount\" = ? WHERE (id = ? AND part = ?);");
    ASSERT_TRUE(update);
    EXPECT_EQ(update->table, "s.\"T 1\"");
    EXPECT_EQ(update->setColumns, (std::vector<std::string>{"name", "\"Amount\""}));
    EXPECT_EQ(update->keyColumns, (std::vector<std::string>{"id", "part"}));
    // Each of these breaks one rule: keys joined by OR, a literal value, no WHERE, a comparison
    // other than =, column a both set and compared, a trailing LIMIT, and a different verb.
    for (const char* other : {"UPDATE t SET a = ? WHERE id = ? OR id = ?", "UPDATE t SET a = 1 WHERE id = ?",
                              "UPDATE t SET a = ?", "UPDATE t SET a = ? WHERE id > ?", "UPDATE t SET a = ? WHERE a = ?",
                              "UPDATE t SET a = ?, b = ? WHERE id = ? LIMIT 1", "DELETE FROM t WHERE id = ?"})
        EXPECT_FALSE(parsePlainUpdate(other)) << other;
}

}  // namespace
}  // namespace vumo
