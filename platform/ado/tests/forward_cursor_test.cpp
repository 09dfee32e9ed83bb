// The forward-only cursor gives the rows and values that a client-side read of the same
// query gives, row after row, on every provider; it refuses what is no query.

#include "ado/connection.h"
#include "ado/forward_cursor.h"
#include "ado/recordset.h"
#include "connection_sources.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using ado::testing::Source;
using automation::Variant;

class ForwardCursorTest : public ::testing::TestWithParam<Source> {};

// More rows than one ODBC block holds, with nulls, texts, decimals and dates.
void fillRows(ado::Connection& connection, int count) {
    connection.execute("CREATE TABLE t (id INTEGER PRIMARY KEY, name VARCHAR(30), amount NUMERIC(10,2), day DATE)");
    for (int first = 1; first <= count; first += 500) {
        std::string insert = "INSERT INTO t (id, name, amount, day) VALUES ";
        for (int id = first; id < first + 500 && id <= count; ++id) {
            if (id > first) insert += ", ";
            insert += "(" + std::to_string(id) + ", " + (id % 7 == 0 ? "NULL" : "'row " + std::to_string(id) + "'") +
                      ", " + std::to_string(id % 100) + ".25, '2024-0" + std::to_string(id % 9 + 1) + "-1" +
                      std::to_string(id % 9) + "')";
        }
        connection.execute(insert);
    }
}

TEST_P(ForwardCursorTest, GivesTheRowsAndValuesOfAClientSideRead) {
    ADO_REQUIRE_DATABASE(db, GetParam());
    auto connection = db.connect();
    fillRows(*connection, 2345);
    const std::string query = "SELECT id, name, amount, day FROM t ORDER BY id";
    auto expected = connection->execute(query);

    auto cursor = connection->openForwardCursor(query);
    ASSERT_EQ(cursor->fields().size(), 4u);
    EXPECT_EQ(cursor->fields()[1].name, "name");
    int rows = 0;
    while (cursor->moveNext()) {
        ASSERT_FALSE(expected->eof()) << "row " << rows;
        for (std::size_t i = 0; i < 4; ++i)
            EXPECT_EQ(cursor->values()[i].textOrEmpty(), expected->fields()[i].value().textOrEmpty())
                << "row " << rows << " field " << i;
        EXPECT_EQ(cursor->values()[1].isNull(), expected->fields()[1].value().isNull());
        expected->moveNext();
        ++rows;
    }
    EXPECT_EQ(rows, 2345);
    EXPECT_FALSE(cursor->moveNext());
}

TEST_P(ForwardCursorTest, EmptyResultHasItsFieldsAndNoRow) {
    ADO_REQUIRE_DATABASE(db, GetParam());
    auto connection = db.connect();
    fillRows(*connection, 3);
    auto cursor = connection->openForwardCursor("SELECT id, name FROM t WHERE 1 = 2");
    ASSERT_EQ(cursor->fields().size(), 2u);
    EXPECT_EQ(cursor->fields()[0].name, "id");
    EXPECT_FALSE(cursor->moveNext());
}

TEST_P(ForwardCursorTest, RefusesStatementsWithoutRowsAndFailingQueries) {
    ADO_REQUIRE_DATABASE(db, GetParam());
    auto connection = db.connect();
    fillRows(*connection, 3);
    EXPECT_THROW(connection->openForwardCursor("UPDATE t SET name = 'x'"), automation::EngineError);
    EXPECT_THROW(connection->openForwardCursor("SELECT nothing FROM missing_table"), automation::EngineError);
    EXPECT_GT(connection->errors().count(), 0u);
    // The connection goes on serving statements.
    EXPECT_EQ(connection->execute("SELECT COUNT(*) FROM t")->fields()[0].value().toInt32(), 3);
}

INSTANTIATE_TEST_SUITE_P(Sources, ForwardCursorTest,
                         ::testing::Values(Source::Desktop, Source::OdbcSqlite, Source::Postgres, Source::MariaDb),
                         [](const auto& info) { return ado::testing::sourceName(info.param); });

}  // namespace
