// The plan's look-ups of its source alias on a SQLite file: a table made from a whole source
// table, the cached columns (read once until the plan starts afresh) and the source's table
// names; the columns of many tables read in one pass over the catalogue of a SQLite file, a
// PostgreSQL and a MariaDB alias, planned as a statement per table plans them.

#include "core/copyplan/copy_plan.h"

#include "core/testing/engine_fixture.h"

#include "ado/connection.h"
#include "sqltext/identifiers.h"

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <algorithm>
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

// A plan's tables as text: each table's name, then each column's target name, source column
// and source table.
std::vector<std::string> tablesOf(CopyDatabase& plan) {
    std::vector<std::string> tables;
    for (std::int32_t i = 1; i <= plan.CopyTables.Count(); ++i) {
        const CopyTable& table = *plan.CopyTables.Item(automation::Variant(i));
        std::string text = table.name + ":";
        for (std::int32_t c = 1; c <= table.copyFields.Count(); ++c) {
            const CopyField& field = *table.copyFields.Item(automation::Variant(c));
            text += " [" + field.name + "|" + field.scolumn + "|" + field.stable + "]";
        }
        tables.push_back(std::move(text));
    }
    return tables;
}

// Plans each table as the wizard's first step does; the tables whose columns could not be
// read are left out and named in the result.
std::vector<std::string> planTables(EngineRunner& engine, CopyDatabase& plan, const std::vector<std::string>& tables) {
    std::vector<std::string> failed;
    plan.CopyTables.Reserve(tables.size());
    for (const std::string& name : tables) {
        auto table = std::make_shared<CopyTable>();
        try {
            table->Init(engine, plan, name, true, true);
        } catch (const std::exception&) {
            failed.push_back(name);
            continue;
        }
        EXPECT_TRUE(plan.CopyTables.Add(table, table->name)) << name;
    }
    return failed;
}

// Names the catalogue writes otherwise than a statement (letter case, blanks, quotes, a
// dropped column), a view, and many tables: the plan made from the one catalogue pass is the
// plan made from a statement per table. On PostgreSQL a table without columns (none made, or
// the only one dropped) is not in the catalogue's list and is read by its statement. After the
// pass every table and the view gain a column: a table read by its own statement afterwards
// would show it.
TEST_P(CatalogueReadTest, PlanFromOnePassIsThePlanOfAStatementPerTable) {
    const std::string quote = GetParam() == Server::MariaDb ? "`" : "\"";
    const auto q = [&](const std::string& name) { return sqltext::quoteName(name, quote); };
    const std::string mixed = "Mixed Case " + serverTableName("cat_mixed");
    const std::string quoted = "Quo\"te " + serverTableName("cat_quoted");
    const std::string view = "View " + serverTableName("cat_view");
    std::vector<std::string> tables = {mixed, quoted};
    std::vector<std::string> setUp = {
        "CREATE TABLE " + q(mixed) + " (" + q("Id") + " INTEGER, " + q("first name") + " VARCHAR(20), gone INTEGER, " +
            q("Quo\"te") + " INTEGER, lower_one INTEGER, " + q("UPPER") + " INTEGER)",
        "ALTER TABLE " + q(mixed) + " DROP COLUMN gone",
        "CREATE TABLE " + q(quoted) + " (" + q("a b") + " INTEGER)",
    };
    for (int i = 0; i < 60; ++i) {
        tables.push_back(serverTableName("cat_many") + "_" + std::to_string(i));
        setUp.push_back("CREATE TABLE " + q(tables.back()) + " (k INTEGER, " + q("Value " + std::to_string(i)) +
                        " VARCHAR(10))");
    }
    const auto viewStatement = [&](const std::string& extra) {
        return "CREATE VIEW " + q(view) + " AS SELECT " + q("Id") + " AS " + q("View Id") + ", " + q("first name") +
               extra + " FROM " + q(mixed);
    };
    setUp.push_back(viewStatement(""));
    std::vector<std::string> withoutColumns;
    switch (GetParam()) {
    case Server::Sqlite:
        file = makeSqliteFile("names.db", setUp);
        engine->AddDbAlias("src", file);
        break;
    case Server::Postgres: {
        TARNWICK_REQUIRE_SOURCE(source, Server::Postgres);
        connection = addServerAlias("src", source);
        withoutColumns = {serverTableName("cat_none"), serverTableName("cat_dropped")};
        setUp.push_back("CREATE TABLE " + q(withoutColumns[0]) + " ()");
        setUp.push_back("CREATE TABLE " + q(withoutColumns[1]) + " (a INTEGER)");
        setUp.push_back("ALTER TABLE " + q(withoutColumns[1]) + " DROP COLUMN a");
        break;
    }
    case Server::MariaDb: {
        TARNWICK_REQUIRE_SOURCE(source, Server::MariaDb);
        connection = addServerAlias("src", source);
        break;
    }
    }
    if (connection) {
        cleanUp.push_back("DROP VIEW " + q(view));
        for (const std::string& table : tables) cleanUp.push_back("DROP TABLE " + q(table));
        for (const std::string& table : withoutColumns) cleanUp.push_back("DROP TABLE " + q(table));
        for (const std::string& statement : cleanUp) run(statement);
        for (const std::string& statement : setUp) connection->execute(statement);
    }
    std::vector<std::string> chosen = tables;
    chosen.push_back(view);
    chosen.insert(chosen.end(), withoutColumns.begin(), withoutColumns.end());

    CopyDatabase byStatement;
    byStatement.CopyDBInit("1");
    byStatement.SetSrcDbAlias(tableCache(), *engineRunner, "src");
    // only a table without columns may fail: it is read by its statement on both roads
    const std::vector<std::string> failed = planTables(*engineRunner, byStatement, chosen);
    for (const std::string& table : failed)
        EXPECT_NE(std::find(withoutColumns.begin(), withoutColumns.end(), table), withoutColumns.end()) << table;
    const std::vector<std::string> expected = tablesOf(byStatement);
    ASSERT_EQ(expected.size() + failed.size(), chosen.size());
    EXPECT_EQ(expected[0], mixed + ": [Id|Id|" + mixed + "] [first name|first name|" + mixed + "] [Quo\"te|Quo\"te|" +
                               mixed + "] [lower_one|lower_one|" + mixed + "] [UPPER|UPPER|" + mixed + "]");

    plan.CopyDBInit("1");
    plan.SetSrcDbAlias(tableCache(), *engineRunner, "src");
    plan.ReadSourceColumns(*engineRunner, chosen);
    for (const std::string& table : tables) run("ALTER TABLE " + q(table) + " ADD COLUMN added INTEGER");
    run("DROP VIEW " + q(view));
    run(viewStatement(", 1 AS added"));
    EXPECT_EQ(planTables(*engineRunner, plan, chosen), failed);
    EXPECT_EQ(tablesOf(plan), expected);
}

// A PostgreSQL user who may read one table, no column of a second and only some columns of a
// third: the statement of each of the other two fails, and the plan of the catalogue pass
// leaves them to that statement too instead of planning columns that no read can give.
TEST_F(CopyPlanTest, TablesTheUserMayNotReadAreLeftToTheirStatementOnPostgres) {
    TARNWICK_REQUIRE_SOURCE(source, Server::Postgres);
    const std::shared_ptr<ado::Connection> owner = addServerAlias("owner", source);
    const std::string readable = serverTableName("cat_readable"), closed = serverTableName("cat_closed"),
                      partly = serverTableName("cat_partly"), reader = serverTableName("cat_reader");
    const std::vector<std::string> tables = {readable, closed, partly};
    const std::vector<std::string> cleanUp = {"DROP TABLE " + readable, "DROP TABLE " + closed, "DROP TABLE " + partly,
                                              "DROP ROLE " + reader};
    const auto clean = [&] {
        for (const std::string& statement : cleanUp) {
            try {
                owner->execute(statement);
            } catch (...) {
            }
        }
    };
    clean();
    const std::string password = "copy-plan-reader-test";
    for (const std::string& statement :
         {"CREATE ROLE " + reader + " LOGIN PASSWORD '" + password + "'",
          "CREATE TABLE " + readable + " (a INTEGER, \"B\" INTEGER)", "CREATE TABLE " + closed + " (x INTEGER)",
          "CREATE TABLE " + partly + " (p INTEGER, q INTEGER)", "GRANT SELECT ON " + readable + " TO " + reader,
          "GRANT SELECT (p) ON " + partly + " TO " + reader})
        owner->execute(statement);
    tarnwick::testing::DataSource asReader = source;
    asReader.user = reader;
    asReader.password = password;
    addServerAlias("reader", asReader);

    CopyDatabase byStatement;
    byStatement.CopyDBInit("1");
    byStatement.SetSrcDbAlias(tableCache(), *engineRunner, "reader");
    EXPECT_EQ(planTables(*engineRunner, byStatement, tables), (std::vector<std::string>{closed, partly}));
    const std::vector<std::string> expected = tablesOf(byStatement);
    EXPECT_EQ(expected, (std::vector<std::string>{readable + ": [a|a|" + readable + "] [B|B|" + readable + "]"}));

    CopyDatabase onePass;
    onePass.CopyDBInit("1");
    onePass.SetSrcDbAlias(tableCache(), *engineRunner, "reader");
    onePass.ReadSourceColumns(*engineRunner, tables);
    owner->execute("ALTER TABLE " + readable + " ADD COLUMN added INTEGER");  // shows the pass read it
    EXPECT_EQ(planTables(*engineRunner, onePass, tables), (std::vector<std::string>{closed, partly}));
    EXPECT_EQ(tablesOf(onePass), expected);
    engine->RemoveDbAlias("reader");
    clean();
}

INSTANTIATE_TEST_SUITE_P(Sources, CatalogueReadTest,
                         ::testing::Values(Server::Sqlite, Server::Postgres, Server::MariaDb),
                         [](const auto& info) { return tarnwick::testing::serverName(info.param); });

}  // namespace
