// The plan's look-ups of its source alias on a SQLite file: a table made from a whole source
// table, the cached columns (read once until the plan starts afresh) and the source's table
// names; the columns of many tables read in one pass over the catalogue of a SQLite file, a
// PostgreSQL and a MariaDB alias.

#include "core/copyplan/copy_plan.h"

#include "core/testing/engine_fixture.h"

#include "ado/connection.h"

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <map>

using namespace tarnwick;
using tarnwick::testing::Server;

namespace {

std::vector<std::string> textsOf(const automation::Collection& collection) {
    std::vector<std::string> texts;
    for (const automation::Variant& item : collection) texts.push_back(item.toString());
    return texts;
}

class CopyPlanTest : public tarnwick::testing::CoreFixture {
protected:
    void SetUp() override {
        CoreFixture::SetUp();
        file = makeSqliteFile("source.db", {"CREATE TABLE Track (TrackId INTEGER, Name TEXT, AlbumId INTEGER)",
                                            "CREATE TABLE Album (AlbumId INTEGER, Title TEXT)"});
        engine->AddDbAlias("src", file);
        plan.CopyDBInit("1");
        plan.SetSrcDbAlias(tableCache(), *engineRunner, "src");
    }

    std::string file;
    CopyDatabase plan;
};

TEST_F(CopyPlanTest, WholeTablesKeepTheSourceColumnsInOrder) {
    CopyTable table;
    table.Init(*engineRunner, plan, "main.Track", true, false);
    EXPECT_EQ(table.name, "main_Track");
    EXPECT_TRUE(table.copyIndex);
    EXPECT_FALSE(table.copyData);
    ASSERT_EQ(table.copyFields.Count(), 3);
    const CopyField& second = *table.copyFields.Item(automation::Variant(std::int32_t{2}));
    EXPECT_EQ(second.name, "Name");
    EXPECT_EQ(second.scolumn, "Name");
    EXPECT_EQ(second.stable, "main.Track");
    EXPECT_TRUE(CopyTable::found("NAME", table.copyFields));
    EXPECT_FALSE(CopyTable::found("Title", table.copyFields));
}

TEST_F(CopyPlanTest, ColumnsAreReadOnceUntilThePlanStartsAfresh) {
    EXPECT_EQ(textsOf(*plan.getSourceTableColumns(*engineRunner, "Album")),
              (std::vector<std::string>{"AlbumId", "Title"}));
    tarnwick::testing::makeSqliteDatabase(file, {"ALTER TABLE Album ADD COLUMN Year INTEGER"});
    EXPECT_EQ(plan.getSourceTableColumns(*engineRunner, "Album")->count(), 2u);
    plan.CopyDBInit("1");
    plan.SetSrcDbAlias(tableCache(), *engineRunner, "src");
    EXPECT_EQ(plan.getSourceTableColumns(*engineRunner, "Album")->count(), 3u);
    EXPECT_THROW(plan.getSourceTableColumns(*engineRunner, "Missing"), std::exception);
}

TEST_F(CopyPlanTest, SourceTableNamesFollowTheAlias) {
    const std::vector<std::string> names = textsOf(plan.GetSourceTables2());
    EXPECT_NE(std::find(names.begin(), names.end(), "Track"), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), "Album"), names.end());
    plan.SetSrcDbAlias(tableCache(), *engineRunner, "SRC");  // another spelling: fetched again
    EXPECT_EQ(plan.srcAlias, "SRC");
    EXPECT_EQ(textsOf(plan.GetSourceTables2()), names);
    EXPECT_THROW(plan.SetSrcDbAlias(tableCache(), *engineRunner, "nowhere"), std::exception);
    EXPECT_EQ(plan.srcAlias, "nowhere");
}

// The columns of the chosen tables come from one catalogue read, in the order and under the
// names a SELECT * gives them; tables the catalogue does not tell apart are read by their own
// statement. A column added after the read shows which way each table went: a table read by
// the pass keeps the columns it had, one read later by its statement has the new column.
class CatalogueReadTest : public tarnwick::testing::CoreFixture, public ::testing::WithParamInterface<Server> {
protected:
    void TearDown() override {
        for (const std::string& statement : cleanUp) run(statement);
        CoreFixture::TearDown();
    }

    void run(const std::string& statement) {
        try {
            if (connection)
                connection->execute(statement);
            else
                tarnwick::testing::makeSqliteDatabase(file, {statement});
        } catch (...) {
        }
    }

    // The columns of the table as the statement read gives them, on a fresh plan.
    std::vector<std::string> readByStatement(const std::string& table) {
        CopyDatabase fresh;
        fresh.CopyDBInit("1");
        fresh.SetSrcDbAlias(tableCache(), *engineRunner, "src");
        return textsOf(*fresh.getSourceTableColumns(*engineRunner, table));
    }

    std::string file;
    std::shared_ptr<ado::Connection> connection;
    std::vector<std::string> cleanUp;
    CopyDatabase plan;
};

TEST_P(CatalogueReadTest, ColumnsOfTheChosenTablesComeFromOnePass) {
    const std::string plain = serverTableName("cat_plain"), wide = serverTableName("cat_wide"),
                      twin = serverTableName("cat_twin");
    std::vector<std::string> setUp = {
        "CREATE TABLE " + plain + " (id INTEGER, name VARCHAR(20))",
        "CREATE TABLE " + wide + " (z INTEGER, a VARCHAR(10), m NUMERIC(9,2), b VARCHAR(5))",
    };
    std::vector<std::string> passed = {plain, wide};
    std::vector<std::string> byStatement;
    switch (GetParam()) {
    case Server::Sqlite:
        // A generated column is one of a SELECT *'s columns too.
        setUp.push_back("CREATE TABLE " + twin + " (a INTEGER, b INTEGER GENERATED ALWAYS AS (a * 2))");
        passed.push_back(twin);
        file = makeSqliteFile("catalogue.db", setUp);
        engine->AddDbAlias("src", file);
        break;
    case Server::Postgres: {
        TARNWICK_REQUIRE_SOURCE(source, Server::Postgres);
        connection = addServerAlias("src", source);
        // The same name in a second schema: the catalogue cannot tell which one a statement
        // reaches, the statement read can.
        const std::string schema = serverTableName("cat_schema");
        cleanUp = {"DROP SCHEMA " + schema + " CASCADE"};
        setUp.push_back("CREATE TABLE " + twin + " (only_here INTEGER)");
        setUp.push_back("CREATE SCHEMA " + schema);
        setUp.push_back("CREATE TABLE " + schema + "." + twin + " (elsewhere INTEGER, too INTEGER)");
        byStatement.push_back(twin);
        break;
    }
    case Server::MariaDb: {
        TARNWICK_REQUIRE_SOURCE(source, Server::MariaDb);
        connection = addServerAlias("src", source);
        setUp.push_back("CREATE TABLE " + twin + " (only_here INTEGER)");
        passed.push_back(twin);
        break;
    }
    }
    if (connection) {
        for (const std::string& table : {plain, wide, twin}) cleanUp.insert(cleanUp.begin(), "DROP TABLE " + table);
        for (const std::string& statement : cleanUp) run(statement);
        for (const std::string& statement : setUp) connection->execute(statement);
    }
    plan.CopyDBInit("1");
    plan.SetSrcDbAlias(tableCache(), *engineRunner, "src");
    std::vector<std::string> chosen = passed;
    chosen.insert(chosen.end(), byStatement.begin(), byStatement.end());
    std::map<std::string, std::vector<std::string>> before;
    for (const std::string& table : chosen) before[table] = readByStatement(table);
    EXPECT_EQ(before[wide], (std::vector<std::string>{"z", "a", "m", "b"}));

    plan.ReadSourceColumns(*engineRunner, chosen);
    for (const std::string& table : chosen) run("ALTER TABLE " + table + " ADD COLUMN added INTEGER");
    for (const std::string& table : passed)
        EXPECT_EQ(textsOf(*plan.getSourceTableColumns(*engineRunner, table)), before[table]) << table;
    for (const std::string& table : byStatement) {
        std::vector<std::string> after = before[table];
        after.push_back("added");
        EXPECT_EQ(textsOf(*plan.getSourceTableColumns(*engineRunner, table)), after) << table;
    }
}

INSTANTIATE_TEST_SUITE_P(Sources, CatalogueReadTest,
                         ::testing::Values(Server::Sqlite, Server::Postgres, Server::MariaDb),
                         [](const auto& info) { return tarnwick::testing::serverName(info.param); });

}  // namespace
