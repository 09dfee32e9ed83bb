// An alias of a server's data source that names another database of the server than the data
// source's own: every road of the alias reaches the database it names, on PostgreSQL and on
// MariaDB. The same table stands in both databases with a row that tells them apart. The
// second database is the one scripts/services.sh makes on both servers.

#include "alias_test_support.h"
#include "engine_test_support.h"

#include "ado/connection.h"
#include "ado/recordset.h"
#include "automation/collection.h"
#include "automation/engine_error.h"
#include "zelk/db_alias.h"
#include "zelk/sync_task_bits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>

namespace {

using namespace zelk::test_support;
using Rows = std::vector<std::vector<std::optional<std::string>>>;

std::shared_ptr<ado::Connection> openDatabase(const DataSource& source, const std::string& database) {
    auto connection = ado::Connection::create();
    connection->open(source.odbcConnectionString() + ";DATABASE=" + database);
    return connection;
}

// The tables of the test, dropped in both databases whatever the test's end.
struct TwoDatabaseTables {
    std::shared_ptr<ado::Connection> own, named;
    std::vector<std::string> tables;
    ~TwoDatabaseTables() {
        for (const auto& connection : {own, named})
            for (const auto& table : tables) {
                try {
                    connection->execute("drop table " + table);
                } catch (const std::exception&) {  // not made there
                }
            }
    }
};

// currentDatabase: the server's function that names the session's database.
void expectEveryRoadReachesTheNamedDatabase(const DataSource& source, const std::string& currentDatabase) {
    const char* named = std::getenv("TARNWICK_TEST_OTHER_DATABASE");
    const std::string other = named ? named : "";
    ASSERT_FALSE(other.empty()) << "the test servers hold no second database (scripts/services.sh makes one)";
    useFreshNativeTempDir();
    const std::string table = uniqueName("named_db");
    const std::string copy = uniqueName("named_copy");
    TwoDatabaseTables tables{openConnection(source), openDatabase(source, other), {table, copy}};
    const std::string create = " (id integer primary key, place varchar(20))";
    runStatements(*tables.own, {"create table " + table + create, "insert into " + table + " values (1, 'own')"});
    runStatements(*tables.named, {"create table " + table + create, "insert into " + table + " values (1, 'named')",
                                  "create table " + copy + create});

    EngineFixture fixture;
    auto engine = fixture.makeEngine();
    engine->AddDbAlias("named", other, source.name, source.user, source.password);
    auto alias = engine->GetDbAlias("named");

    // the alias's window: a statement of its own, and one on its table (the native link)
    std::string query = "named: select " + currentDatabase;
    EXPECT_EQ(rowTexts(*engine->SQLRead(query)), (Rows{{other}}));
    query = "select place from [named]." + table;
    EXPECT_EQ(rowTexts(*engine->SQLRead(query)), (Rows{{"named"}}));
    EXPECT_EQ(alias->GetDbProperty("DATABASE_NAME"), other);
    // the alias's ADO connection (record editor, catalogue)
    EXPECT_EQ(rowTexts(*alias->GetConnection()->execute("select " + currentDatabase)), (Rows{{other}}));

    // the tree: the tables of the alias
    const std::vector<std::string> names = itemTexts(*alias->GetTables());
    EXPECT_NE(std::find(names.begin(), names.end(), copy), names.end());
    // the columns of a table only the named database holds, by the provider and by the driver
    auto columns = alias->GetColumns(copy);
    ASSERT_TRUE(columns);
    EXPECT_EQ(columns->recordCount(), 2);
    std::string msg;
    auto driverColumns = alias->GetColumnsFromODBC("", copy, msg);
    ASSERT_TRUE(driverColumns) << msg;
    EXPECT_EQ(rowTexts(*driverColumns).size(), 2u) << msg;
    EXPECT_EQ(itemTexts(*alias->GetPrimarykey(copy)), std::vector<std::string>{"id"});

    // a transfer between two aliases of the named database
    engine->AddDbAlias("target", other, source.name, source.user, source.password);
    std::int32_t task = zelk::kTaskInsert, updated = 0, inserted = 0, deleted = 0;
    engine->TransferData("[named]." + table + "(*id, place)", "[target]." + copy + "(*id, place)", task, updated,
                         inserted, deleted);
    EXPECT_EQ(inserted, 1);
    EXPECT_EQ(rowTexts(*tables.named->execute("select id, place from " + copy)), (Rows{{"1", "named"}}));

    // a statement across two aliases, through the external reference of the alias
    const std::string lite =
        freshSqliteFile({"create table u (id integer, tag varchar(10))", "insert into u values (1, 'lite')"});
    engine->AddDbAlias("lite", lite, "", "", "");
    query = "select t.place, u.tag from [named]." + table + " t, [lite].u u where t.id = u.id";
    EXPECT_EQ(rowTexts(*engine->SQLRead(query)), (Rows{{"named", "lite"}}));
}

TEST(AliasDatabaseLive, APostgresAliasReachesTheDatabaseItNamesOnEveryRoad) {
    TARNWICK_REQUIRE_SOURCE(pg, Server::Postgres);
    expectEveryRoadReachesTheNamedDatabase(pg, "current_database()");
}

TEST(AliasDatabaseLive, AMariaDbAliasReachesTheDatabaseItNamesOnEveryRoad) {
    TARNWICK_REQUIRE_SOURCE(maria, Server::MariaDb);
    expectEveryRoadReachesTheNamedDatabase(maria, "database()");
}

// A database the server does not have fails at opening, with the driver's message naming it,
// on every try, and the data source's own database is never used instead.
TEST(AliasDatabaseLive, ADatabaseTheServerDoesNotHaveFailsAtOpeningNamingIt) {
    TARNWICK_REQUIRE_SOURCE(pg, Server::Postgres);
    TARNWICK_REQUIRE_SOURCE(maria, Server::MariaDb);
    useFreshNativeTempDir();
    EngineFixture fixture;
    auto engine = fixture.makeEngine();
    for (const DataSource* source : {&pg, &maria}) {
        SCOPED_TRACE(source->name);
        const std::string missing = uniqueName("no_such_db");
        engine->AddDbAlias(missing, missing, source->name, source->user, source->password);
        auto alias = engine->GetDbAlias(missing);
        const std::string statement = missing + ": select 1";
        const std::function<void()> roads[] = {[&] { alias->GetConnection(); }, [&] { engine->SQLRead(statement); }};
        for (const auto& road : roads) {
            for (int attempt = 0; attempt < 2; ++attempt) {
                try {
                    road();
                    ADD_FAILURE() << "the alias opened";
                } catch (const automation::EngineError& error) {
                    EXPECT_NE(error.description().find(missing), std::string::npos) << error.description();
                    EXPECT_EQ(error.description().find(source->password), std::string::npos) << error.description();
                }
            }
        }
    }
}

}  // namespace
