#include "ado/connection.h"
#include "ado/recordset.h"
#include "connection_sources.h"

#include <gtest/gtest.h>

namespace {

using ado::testing::Source;
using automation::Variant;

class ConnectionTest : public ::testing::TestWithParam<Source> {};

TEST_P(ConnectionTest, ExecuteCountsRecordsAndReturnsRows) {
    ADO_REQUIRE_DATABASE(db, GetParam());
    auto connection = db.connect();
    std::int64_t affected = 0;
    connection->execute("CREATE TABLE t (id INTEGER PRIMARY KEY, name VARCHAR(20))", &affected);
    connection->execute("INSERT INTO t (id, name) VALUES (1, 'a')", &affected);
    EXPECT_EQ(affected, 1);
    connection->execute("INSERT INTO t (id, name) VALUES (2, 'b')");
    auto closed = connection->execute("UPDATE t SET name = 'x'", &affected);
    EXPECT_EQ(affected, 2);
    ASSERT_TRUE(closed);
    EXPECT_EQ(closed->state(), ado::adStateClosed);
    connection->execute("DELETE FROM t WHERE id = 99", &affected);
    EXPECT_EQ(affected, 0);

    auto rows = connection->execute("SELECT id, name FROM t ORDER BY id", &affected);
    ASSERT_EQ(rows->state(), ado::adStateOpen);
    EXPECT_EQ(rows->recordCount(), 2);
    EXPECT_EQ(rows->fields()[0].type(), ado::adInteger);
    EXPECT_EQ(rows->fields()["name"].value().toString(), "x");
    rows->moveNext();
    EXPECT_EQ(rows->fields()["id"].value().toInt32(), 2);
}

INSTANTIATE_TEST_SUITE_P(Sources, ConnectionTest,
                         ::testing::Values(Source::Desktop, Source::OdbcSqlite, Source::Postgres),
                         [](const auto& info) { return ado::testing::sourceName(info.param); });

}  // namespace
