// Whether a table exists is asked of the alias's catalogue. The answer must agree with what
// the database does with the same name in a statement: that is checked by running the count
// query the old test ran, on every database, for plain, mixed-case, quoted, qualified and
// missing names.

#include "ado/connection.h"
#include "ado/recordset.h"
#include "alias_test_support.h"
#include "aliases/db_alias.h"
#include "automation/vb_text.h"
#include "engine_test_support.h"
#include "facade/engine_shared.h"
#include "zelk/engine_errors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace {

using zelk::test_support::DataSource;
using zelk::test_support::EngineFixture;
using zelk::test_support::Server;

// One row of the tables given to expectAnswers; the name carries its own quotes and qualifiers,
// because it goes into the SQL text unchanged.
struct NameCase {
    std::string name;  // as written after "[alias]."
    bool exists;
};

// Whether the database reads the table by that name.
bool countRuns(ado::Connection& connection, const std::string& name) {
    // An EngineError counts as "no such table", whatever raised it. A lost connection would
    // therefore show up as false answers on names that do exist.
    try {
        connection.execute("select count(*) from " + name)->close();
        return true;
    } catch (const automation::EngineError&) {
        return false;
    }
}

// Each name is put to two judges. The database comes first, so a wrong expectation in the list
// shows apart from a wrong answer of the engine. With alias "pg" and name "public.t", the database
// counts rows in public.t and the engine is asked for "[pg].public.t".
void expectAnswers(zelk::Tarnwick& engine, const std::string& alias, ado::Connection& connection,
                   const std::vector<NameCase>& cases) {
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(countRuns(connection, c.name), c.exists) << "the database itself answers otherwise";
        EXPECT_EQ(engine.TableExists("[" + alias + "]." + c.name), c.exists);
    }
}

// The tables, named as the server writes them, made afresh with one column.
void recreateTables(ado::Connection& server, const std::vector<std::string>& names) {
    // The drops all run before the first create, and "if exists" lets them pass when nothing was
    // left behind. Names are pasted in as they come, so a caller who needs capitals kept must pass
    // the name already quoted.
    std::vector<std::string> statements;
    for (const auto& name : names) statements.push_back("drop table if exists " + name);
    for (const auto& name : names) statements.push_back("create table " + name + " (id int)");
    zelk::test_support::runStatements(server, statements);
}

// There is no "if exists" here, so the tables must still be there. A test that throws or returns
// early does not reach this call and leaves its tables on the server.
void dropTables(ado::Connection& server, const std::vector<std::string>& names) {
    for (const auto& name : names) zelk::test_support::runStatements(server, {"drop table " + name});
}

// The capitals in the second name are what make case folding visible: a lower-case name reads the
// same before and after folding.
struct ServerTables {
    std::string plain = zelk::test_support::uniqueName("tw_plain");
    std::string mixed = zelk::test_support::uniqueName("TW_Mixed");
};

class TableExists : public ::testing::Test {
protected:
    // This must stay declared before engine_, whose initialiser calls it; members are built in the
    // order of declaration and destroyed in reverse.
    EngineFixture fixture_;
    std::shared_ptr<zelk::Tarnwick> engine_ = fixture_.makeEngine();
    ServerTables tables_;
};

TEST_F(TableExists, PostgreSqlFoldsUnquotedNamesToLowerCase) {
    TARNWICK_REQUIRE_SOURCE(pg, Server::Postgres);
    auto server = zelk::test_support::openConnection(pg);
    // The quotes make PostgreSQL store the capitals. The bare name in tables_.mixed is folded to
    // lower case and so means a different table.
    const std::string mixed = "\"" + tables_.mixed + "\"";
    recreateTables(*server, {tables_.plain, mixed});
    // The alias is added as "PG" and asked for below as "pg", so the test also needs alias names
    // to match without regard to case.
    engine_->AddDbAlias("PG", "", pg.name, pg.user, pg.password);
    const std::string upperPlain = automation::UCase(tables_.plain);
    // Unquoted TW_PLAIN folds to tw_plain and is found, while the same capitals in quotes are
    // taken literally and are not. The last two rows try a schema and a table that are not there.
    expectAnswers(*engine_, "pg", *server,
                  {{tables_.plain, true},
                   {upperPlain, true},
                   {"public." + tables_.plain, true},
                   {"\"public\".\"" + tables_.plain + "\"", true},
                   {"\"" + upperPlain + "\"", false},
                   {mixed, true},
                   {tables_.mixed, false},
                   {"other_schema." + tables_.plain, false},
                   {"tw_no_such_table", false}});
    dropTables(*server, {tables_.plain, mixed});
}

TEST_F(TableExists, MariaDbComparesTableNamesAsItsServerDoes) {
    TARNWICK_REQUIRE_SOURCE(maria, Server::MariaDb);
    auto server = zelk::test_support::openConnection(maria);
    const std::string mixed = "`" + tables_.mixed + "`";
    recreateTables(*server, {tables_.plain, mixed});
    engine_->AddDbAlias("maria", "", maria.name, maria.user, maria.password);
    // With lower_case_table_names at 0 the server compares table names exactly; at 1 or 2 it
    // ignores case. The expected answers are worked out from this setting, so the test holds on
    // servers of either kind.
    auto setting = server->execute("select @@lower_case_table_names, database()");
    const bool exact = setting->fields().item(std::size_t{0}).value().toInt32() == 0;
    const std::string database = setting->fields().item(std::size_t{1}).value().textOrEmpty();
    setting->close();
    // Backquotes do not alter how MariaDB compares case, so the mixed name is found with and
    // without them, unlike in PostgreSQL. Names in changed case are expected just when the server
    // does not compare exactly.
    expectAnswers(*engine_, "maria", *server,
                  {{tables_.plain, true},
                   {automation::UCase(tables_.plain), !exact},
                   {database + "." + tables_.plain, true},
                   {mixed, true},
                   {tables_.mixed, true},
                   {automation::LCase(tables_.mixed), !exact},
                   {"tw_no_such_table", false}});
    dropTables(*server, {tables_.plain, mixed});
}

// A MariaDB server holds other databases beside the alias's own: their tables (the server's
// own "mysql.db" among them) are neither listed nor reached by an unqualified name, and a
// table of such a name can be made in the alias's database.
TEST_F(TableExists, MariaDbAliasSeesItsOwnDatabaseOnly) {
    TARNWICK_REQUIRE_SOURCE(maria, Server::MariaDb);
    auto server = zelk::test_support::openConnection(maria);
    const std::string other = zelk::test_support::uniqueName("tw_otherdb");
    const std::string elsewhere = zelk::test_support::uniqueName("tw_elsewhere");
    // The account must be allowed to create and drop databases, and also to see mysql.db, which is
    // asked for further down.
    zelk::test_support::runStatements(*server, {"drop database if exists " + other, "create database " + other,
                                                "create table " + other + "." + elsewhere + " (id int)"});
    recreateTables(*server, {tables_.plain});
    engine_->AddDbAlias("maria", "", maria.name, maria.user, maria.password);
    auto alias = engine_->GetDbAlias("maria");
    const auto listed = zelk::test_support::itemTexts(*alias->GetTables());
    // Compares the listed names exactly, case included.
    const auto has = [&](const std::string& name) {
        return std::find(listed.begin(), listed.end(), name) != listed.end();
    };
    EXPECT_TRUE(has(tables_.plain));
    EXPECT_FALSE(has(elsewhere));
    // Tables called db and user belong to the server's mysql database; finding them here would
    // mean that the listing had run past the alias's own database.
    EXPECT_FALSE(has("db"));
    EXPECT_FALSE(has("user"));
    EXPECT_FALSE(alias->TableExist("db"));
    EXPECT_FALSE(engine_->TableExists("[maria]." + elsewhere));
    // Naming the database lifts the limit: the same table that was just denied without a qualifier
    // is found with one.
    EXPECT_TRUE(engine_->TableExists("[maria]." + other + "." + elsewhere));
    EXPECT_TRUE(engine_->TableExists("[maria].mysql.db"));

    // A recordset of one row is built in memory. Fields have to be appended before open, and
    // update completes the row begun by addNew.
    auto rst = ado::Recordset::create();
    rst->fields().append("id", ado::adInteger, 4, ado::adFldMayBeNull);
    rst->open();
    rst->addNew();
    rst->fields().item(std::size_t{0}).setValue(automation::Variant(std::int32_t{7}));
    rst->update();
    std::string errmsg;
    std::shared_ptr<ado::Recordset> saved = rst;
    // This save goes through although the other database has a table of the same name, since only
    // the alias's own database decides whether the target is taken.
    EXPECT_TRUE(engine_->SaveRecordsetToTable(saved, "[maria]." + elsewhere, errmsg)) << errmsg;
    auto back = server->execute("select id from " + elsewhere);
    ASSERT_FALSE(back->eof());
    EXPECT_EQ(back->fields().item(std::size_t{0}).value().toInt32(), 7);
    back->close();
    // Now the name is taken in the alias's own database, so the same call is refused.
    EXPECT_FALSE(engine_->SaveRecordsetToTable(saved, "[maria]." + elsewhere, errmsg));
    // The unqualified drop removes the table that was just saved; its namesake goes with the other
    // database.
    zelk::test_support::runStatements(*server, {"drop table " + elsewhere, "drop database " + other});
    dropTables(*server, {tables_.plain});
}

TEST_F(TableExists, SqliteFindsNamesInAnyCase) {
    // SQLite ignores case for ASCII letters but not for others. TW_ÄPFEL therefore matches
    // tw_Äpfel, where the Ä is the same, and tw_äpfel does not. Brackets work as quotes, main is
    // the schema of the opened file, and a view can be counted like a table.
    const std::string file =
        zelk::test_support::freshSqliteFile({"create table tw_plain (id int)", "create table \"TW Mixed\" (id int)",
                                             "create view tw_view as select 1", "create table \"tw_Äpfel\" (id int)"});
    engine_->AddDbAlias("lite", file, "", "", "");
    auto connection = zelk::test_support::openSqliteFile(file);
    expectAnswers(*engine_, "lite", *connection,
                  {{"tw_plain", true},
                   {"TW_PLAIN", true},
                   {"\"TW Mixed\"", true},
                   {"[tw mixed]", true},
                   {"tw_view", true},
                   {"main.tw_plain", true},
                   {"\"TW_ÄPFEL\"", true},
                   {"\"tw_äpfel\"", false},
                   {"tw_plai", false},
                   {"tw_missing", false}});
}

TEST_F(TableExists, TextFoldersAndTheApplicationDatabase) {
    const std::string folder = fixture_.home() + "/texts";
    std::filesystem::create_directory(folder);
    // The stream is a temporary destroyed at the end of this statement, so the file is written and
    // closed before the alias looks for it.
    std::ofstream(folder + "/orders.txt") << "id\n1\n";
    engine_->AddDbAlias("texts", folder + "/*.txt", "", "", "");
    // In a table name of a text folder, # stands for the dot of the file name: orders#txt is
    // orders.txt.
    EXPECT_TRUE(engine_->TableExists("[texts].[orders#txt]"));
    EXPECT_TRUE(engine_->TableExists("[texts].ORDERS#TXT"));
    EXPECT_FALSE(engine_->TableExists("[texts].[other#txt]"));

    // Asking for a temporary name does not create the table, hence the first answer is no; it
    // turns to yes once the table is made on the application database's connection.
    const std::string temporary = engine_->NewTempTableName();
    EXPECT_FALSE(engine_->TableExists("[zelk_default_dbalias]." + temporary));
    engine_->Shared().AppDbConnection()->execute("create table " + temporary + " (x int)");
    EXPECT_TRUE(engine_->TableExists("[zelk_default_dbalias]." + temporary));
    EXPECT_TRUE(engine_->TableExists("[zelk_default_dbalias]." + automation::LCase(temporary)));
    // One letter more must not match, which rules out a comparison by beginning.
    EXPECT_FALSE(engine_->TableExists("[zelk_default_dbalias]." + temporary + "x"));
}

TEST_F(TableExists, ANameWithoutAKnownAliasFailsAsTheRoutingDoes) {
    // Code 28 is for a name with no alias in front, 44 for an alias that was not added. Both are
    // raised as errors, so a caller cannot take them for a plain "no".
    const std::vector<std::pair<std::string, std::int32_t>> cases{{"orders", 28}, {"[nobody].orders", 44}};
    for (const auto& [name, code] : cases) {
        try {
            engine_->TableExists(name);
            ADD_FAILURE() << name << " answered";
        } catch (const automation::EngineError& error) {
            EXPECT_EQ(error.number(), zelk::EngineErrorNumber(code)) << name;
        }
    }
}

}  // namespace
