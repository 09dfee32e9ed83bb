/*
 * Checks that ReadTableIndexes reports the indexes of a table alike for SQLite and PostgreSQL.
 * Each server test creates its tables, reads the indexes through the engine runner and flattens
 * the one it looks for into an IndexShape, which is compared as a whole. A table without indexes
 * gives a null pointer, and an unknown alias raises.
 */
#include "common/store/table_indexes.h"

#include "common/testing/program_fixture.h"

#include "test_services.h"

#include "ado/connection.h"

#include <gtest/gtest.h>

using namespace tarnwick;
using automation::Variant;

namespace {

struct IndexShape {
    std::string name;
    bool unique = false;
    bool primary = false;
    std::vector<std::pair<std::string, bool>> columns;  // name, descending

    friend bool operator==(const IndexShape&, const IndexShape&) = default;
};

// GoogleTest finds this by argument-dependent lookup and uses it in failure messages, so it has to
// stay in the namespace of IndexShape.
void PrintTo(const IndexShape& shape, std::ostream* out) {
    *out << shape.name << (shape.unique ? " unique" : "") << (shape.primary ? " primary" : "") << " (";
    for (const auto& [column, descending] : shape.columns) *out << column << (descending ? " desc" : "") << " ";
    *out << ")";
}

// Looks an index up by name and copies it into a plain value. A missing name is recorded as a
// failure and gives an empty shape, so the test goes on to its comparison without calling Item for
// it.
IndexShape shapeOf(const Index_Collection& indexes, const std::string& name) {
    if (!indexes.Exists(name)) {
        ADD_FAILURE() << "no index " << name;
        return {};
    }
    const auto index = indexes.Item(Variant(name));
    IndexShape shape{index->name, index->isUnique, index->isPrimaryKey, {}};
    // The columns are counted from 1, so the loop includes Count() itself. Their order is kept,
    // since it is part of what the tests compare.
    for (std::int32_t i = 1; i <= index->columns.Count(); ++i) {
        const auto field = index->columns.Item(Variant(i));
        shape.columns.emplace_back(field->name.toString(), field->isDesc);
    }
    return shape;
}

class TableIndexesTest : public tarnwick::testing::ProgramFixture {};

TEST_F(TableIndexesTest, ATwoColumnIndexWithADescendingColumnOnSqlite) {
    // SQLite makes no separate index for an INTEGER PRIMARY KEY column, so t_bc is the only index
    // of this table.
    engine->AddDbAlias("lab", makeSqliteFile("lab.db", {"CREATE TABLE t (a INTEGER PRIMARY KEY, b TEXT, c TEXT)",
                                                        "CREATE UNIQUE INDEX t_bc ON t (b, c DESC)",
                                                        "CREATE TABLE bare (x INTEGER)"}));
    const auto indexes = ReadTableIndexes(*engineRunner, "lab", "t");
    ASSERT_NE(indexes, nullptr);
    EXPECT_EQ(shapeOf(*indexes, "t_bc"), (IndexShape{"t_bc", true, false, {{"b", false}, {"c", true}}}));
    EXPECT_EQ(ReadTableIndexes(*engineRunner, "lab", "bare"), nullptr);
}

TEST_F(TableIndexesTest, ATwoColumnIndexWithADescendingColumnOnPostgreSql) {
    TARNWICK_REQUIRE_SOURCE(pg, tarnwick::testing::Server::Postgres);
    auto server = addServerAlias("pg", pg);
    const std::string table = serverTableName("tw_idx");
    // Clears what an earlier run may have left: a failed ASSERT returns before the drops at the
    // end of the test.
    server->execute("DROP TABLE IF EXISTS " + table);
    server->execute("DROP TABLE IF EXISTS " + table + "_bare");
    server->execute("CREATE TABLE " + table + " (a integer PRIMARY KEY, b varchar(10), c varchar(10))");
    server->execute("CREATE INDEX " + table + "_bc ON " + table + " (b, c DESC)");
    server->execute("CREATE TABLE " + table + "_bare (x integer)");
    const auto indexes = ReadTableIndexes(*engineRunner, "pg", table);
    ASSERT_NE(indexes, nullptr);
    EXPECT_EQ(shapeOf(*indexes, table + "_bc"), (IndexShape{table + "_bc", false, false, {{"b", false}, {"c", true}}}));
    // PostgreSQL itself creates the index behind a primary key, names it after the table with
    // _pkey, and makes it unique.
    EXPECT_EQ(shapeOf(*indexes, table + "_pkey"), (IndexShape{table + "_pkey", true, true, {{"a", false}}}));
    EXPECT_EQ(ReadTableIndexes(*engineRunner, "pg", table + "_bare"), nullptr);
    server->execute("DROP TABLE " + table);
    server->execute("DROP TABLE " + table + "_bare");
}

TEST_F(TableIndexesTest, AnUnknownAliasRaises) {
    EXPECT_THROW(ReadTableIndexes(*engineRunner, "nosuch", "t"), automation::EngineError);
}

}  // namespace
