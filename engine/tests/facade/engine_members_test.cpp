// The engine object's own members that the routing and the synchronisation use: temporary
// table names, external references of ODBC aliases, table-name helpers and progress lines.

#include "ado/connection.h"
#include "ado/recordset.h"
#include "alias_test_support.h"
#include "aliases/db_alias.h"
#include "automation/process_owner.h"
#include "engine_test_support.h"
#include "facade/engine_shared.h"
#include "facade/temp_table_names.h"
#include "private_odbc_ini.h"
#include "public/text_box.h"
#include "zelk/engine_errors.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

namespace {

using zelk::Tarnwick;
using zelk::test_support::EngineFixture;
using zelk::test_support::Server;

TEST(EngineMembers, TemporaryTableNamesShareTheirObjectsStampAndCount) {
    EngineFixture fixture;
    auto first = fixture.makeEngine();
    auto second = fixture.makeEngine();
    // Group 1 is the stamp, three or four numbers joined by underscores; group 2 is the count at
    // the end.
    const std::regex form("TEMP_(\\d+(?:_\\d+)?_\\d+_\\d+)_(\\d+)");
    std::vector<std::string> stamps;
    for (auto* engine : {first.get(), first.get(), first.get(), second.get()}) {
        std::smatch parts;
        const std::string name = engine->NewTempTableName();
        ASSERT_TRUE(std::regex_match(name, parts, form)) << name;
        stamps.push_back(parts[1]);
        // The stamp was added just above, so the size is 1, 2 and 3 for the first engine's names.
        // The second engine counts for itself and starts again at 1.
        const std::string expectedCounter = engine == second.get() ? "1" : std::to_string(stamps.size());
        EXPECT_EQ(parts[2], expectedCounter) << name;
    }
    EXPECT_EQ(stamps[0], stamps[1]);
    EXPECT_EQ(stamps[0], stamps[2]);
    // The stamp is what keeps two engines in one process apart, since both gave out a name with
    // count 1.
    EXPECT_NE(stamps[0], stamps[3]);
}

TEST(EngineMembers, ReleaseDropsTheTemporaryTablesThatStillExist) {
    EngineFixture fixture;
    auto keeper = fixture.makeEngine();
    auto engine = fixture.makeEngine();
    // Held here so that its state can still be read after the engine is released.
    const auto connection = engine->Shared().AppDbConnection();
    const std::string dropped = engine->NewTempTableName();
    const std::string kept = engine->NewTempTableName();
    const std::string other = keeper->NewTempTableName();
    for (const auto& name : {dropped, kept, other}) connection->execute("create table " + name + " (x integer)");
    // Release now meets a name whose table is already gone, which must not stop it from dropping
    // the other one.
    connection->execute("drop table " + dropped);

    engine.reset();
    EXPECT_FALSE(zelk::test_support::applicationTableExists(fixture.home(), kept));
    // The keeper's table shows that release goes by the names an engine gave out, not by the TEMP_
    // prefix.
    EXPECT_TRUE(zelk::test_support::applicationTableExists(fixture.home(), other));
    // Each engine object has its own connection (engine objects may run on several threads).
    EXPECT_EQ(connection->state(), ado::adStateClosed);
    EXPECT_EQ(keeper->Shared().AppDbConnection()->state(), ado::adStateOpen);
    keeper.reset();
    EXPECT_FALSE(zelk::test_support::applicationTableExists(fixture.home(), other));
}

// An engine object's stamp is written with its process while its tables may exist.
TEST(EngineMembers, TheFirstTemporaryNameWritesItsOwnerAndReleaseTakesItOff) {
    EngineFixture fixture;
    auto engine = fixture.makeEngine();
    const auto connection = engine->Shared().AppDbConnection();
    const std::string name = engine->NewTempTableName();
    // A second name must not add a second row; the end of the rows is checked below.
    engine->NewTempTableName();
    auto rows = connection->execute("select STAMP, OWNER from ZELK_TABLE_OWNER");
    ASSERT_FALSE(rows->eof());
    // The row holds the bare stamp, so the prefix and the count 1 around it give back the first
    // name.
    EXPECT_EQ("TEMP_" + rows->fields().item("STAMP").value().textOrEmpty() + "_1", name);
    EXPECT_EQ(automation::ProcessOwner::parse(rows->fields().item("OWNER").value().textOrEmpty()),
              automation::ProcessOwner::current());
    rows->moveNext();
    EXPECT_TRUE(rows->eof()) << "one row for the engine object";
    rows->close();
    engine.reset();
    // The released engine's connection is closed, so another engine reads the table. It asks for
    // no temporary name and therefore adds no row of its own.
    auto keeper = fixture.makeEngine();
    EXPECT_TRUE(keeper->Shared().AppDbConnection()->execute("select STAMP from ZELK_TABLE_OWNER")->eof());
}

TEST(EngineMembers, OnlyTheTemporaryTablesOfEndedOwnersAreDropped) {
    EngineFixture fixture;
    auto engine = fixture.makeEngine();
    const auto connection = engine->Shared().AppDbConnection();
    engine->NewTempTableName();  // makes the owner table
    automation::ProcessOwner ended = automation::ProcessOwner::current();
    // Same host and process but another boot: a process of an earlier boot cannot be running any
    // more.
    ended.boot = "an-earlier-boot";
    // Copied from the ended owner, so the host is the only difference and alone must protect the
    // tables.
    automation::ProcessOwner elsewhere = ended;
    elsewhere.host = "another-host";
    const std::string endedStamp = "46000_5_111_1";
    const struct {
        std::string stamp, owner;
    } owners[] = {
        {endedStamp, ended.text()},
        {"46000_5_222_1", automation::ProcessOwner::current().text()},
        {"46000_5_333_1", elsewhere.text()},
        {"46000_5_444_1", "not an owner"},
    };
    for (const auto& owner : owners)
        connection->execute("insert into ZELK_TABLE_OWNER values ('" + owner.stamp + "', '" + owner.owner + "')");
    // A table is dropped only if its name is TEMP_, the ended stamp, an underscore and a number.
    // "_1_1" and "_1_27" fit; "_1_x" has no number, "_1" alone has no count, and LAB_ is another
    // prefix.
    const struct {
        std::string table;
        bool dropped;
    } tables[] = {
        {"TEMP_46000_5_111_1_1", true},   {"TEMP_46000_5_111_1_27", true},
        {"TEMP_46000_5_111_12_1", false},  // another stamp that begins alike
        {"TEMP_46000_5_111_1_x", false},  {"TEMP_46000_5_111_1", false},
        {"TEMP_46000_5_222_1_1", false},  // a running owner
        {"TEMP_46000_5_333_1_1", false},  // another host's owner cannot be asked
        {"TEMP_46000_5_444_1_1", false},  // an owner that cannot be read
        {"LAB_46000_5_111_1_1", false},
    };
    for (const auto& table : tables) connection->execute("create table " + table.table + " (x integer)");

    // The result is the number of tables dropped, here the two marked true.
    EXPECT_EQ(zelk::TempTableNames::DropTablesOfEndedOwners(*connection), 2);
    for (const auto& table : tables)
        EXPECT_EQ(!zelk::test_support::applicationTableExists(fixture.home(), table.table), table.dropped)
            << table.table;
    auto rows = connection->execute("select STAMP from ZELK_TABLE_OWNER where STAMP = '" + endedStamp + "'");
    EXPECT_TRUE(rows->eof()) << "the ended owner's row goes with its tables";
    rows->close();
    // With the row and its tables gone, a second sweep finds nothing to do.
    EXPECT_EQ(zelk::TempTableNames::DropTablesOfEndedOwners(*connection), 0);
}

TEST(EngineMembers, UpperCaseTableNameChangesOnlyTheTablePart) {
    // The table part runs from after "]." to the next blank, so the short name "o" and the
    // condition keep their case. Without brackets the text is trimmed and starts with the table
    // itself.
    const std::vector<std::pair<std::string, std::string>> cases{
        {"[src].Orders o where x", "[src].ORDERS o where x"},
        {"  orders  ", "ORDERS"},
        {"[src].Orders", "[src].ORDERS"},
        {"[Src].orders_2", "[Src].ORDERS_2"},
        {"", ""},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(Tarnwick::UpperCaseTableName(text), expected) << text;
}

TEST(EngineMembers, AliasConnectStringAndJetPairs) {
    EngineFixture fixture;
    auto engine = fixture.makeEngine();
    const std::string file = zelk::test_support::freshSqliteFile();
    engine->AddDbAlias("Lite", file, "", "", "");
    engine->AddDbAlias("Other", file, "", "", "");
    engine->AddDbAlias("Server", "", "srv", "u", "p");
    engine->AddDbAlias("Braced", "", "srv", "u v", "a;PWD=b}c");
    // An empty name is no error here and has a connect string of its own.
    EXPECT_EQ(engine->AliasConnectString(""), "DSN=Vyr");
    EXPECT_EQ(engine->AliasConnectString("Server"), "DSN=srv;UID=u;PWD=p");
    // a value that would end the string or add an attribute goes in braces, as the driver reads it
    EXPECT_EQ(engine->AliasConnectString("Braced"), "DSN=srv;UID=u v;PWD={a;PWD=b}}c}");
    // A file alias has no data source, so the value is empty, and empty user id and password are
    // left out.
    EXPECT_EQ(engine->AliasConnectString("Lite"), "DSN=");
    // This lookup compares the case, so "server" is not "Server" and raises, whereas IsJetPair
    // below finds "Lite" as "lite".
    try {
        engine->AliasConnectString("server");
        ADD_FAILURE() << "the name's case does not count";
    } catch (const automation::EngineError& error) {
        EXPECT_EQ(error.number(), zelk::EngineErrorNumber(44));
    }
    EXPECT_TRUE(engine->IsJetPair("lite", "OTHER"));
    // The built-in alias counts as a file alias as well. An empty or unknown name gives false
    // instead of an error.
    EXPECT_TRUE(engine->IsJetPair("lite", "zelk_default_dbalias"));
    EXPECT_FALSE(engine->IsJetPair("lite", ""));
    EXPECT_FALSE(engine->IsJetPair("lite", "unknown"));
}

TEST(EngineMembers, LogProgressWritesTheLogAndTheBox) {
    EngineFixture fixture;
    auto engine = fixture.makeEngine();
    auto box = std::make_shared<TextBox>();
    automation::Variant attached(box);
    engine->AttachProgressTextbox(attached);
    // No log is open yet, so this line reaches the box only; opening the log later does not bring
    // it in.
    engine->LogProgress("without a log");
    const std::string log = fixture.home() + "/progress.log";
    ASSERT_TRUE(engine->OpenLogFile(log));
    engine->LogProgress("12 rows inserted successfully.");
    // Closed before the file is read back, so that the text has been written out.
    ASSERT_TRUE(engine->CloseLogFile());
    // The line break goes between two messages and not after the last.
    EXPECT_EQ(box->text(), "without a log\r\n12 rows inserted successfully.");
    const std::string text = tarnwick::testing::fileContents(log);
    EXPECT_NE(text.find("12 rows inserted successfully."), std::string::npos);
    EXPECT_EQ(text.find("without a log"), std::string::npos);
}

TEST(ExternalReferences, TheReferenceNamesTheSourceAndKeepsThePasswordInTheProcess) {
    EngineFixture fixture;
    auto engine = fixture.makeEngine();
    engine->AddDbAlias("full", "dw", "sales", "u1", "secret-1");
    engine->AddDbAlias("plain", "", "sales", "", "");
    // The whole reference must match, so nothing else, such as a password, can stand in it. SOURCE
    // carries a number in its place.
    const std::regex full("\\[ODBC;DSN=sales;DATABASE=dw;UID=u1;SOURCE=(\\d+)\\]\\.");
    // Empty parts are left out altogether: no DATABASE and no UID.
    const std::regex plain("\\[ODBC;DSN=sales;SOURCE=(\\d+)\\]\\.");
    std::smatch first, again, other;
    const std::string reference = engine->OdbcExternalReference(*engine->FindAlias("full"));
    ASSERT_TRUE(std::regex_match(reference, first, full)) << reference;
    const std::string repeated = engine->OdbcExternalReference(*engine->FindAlias("FULL"));
    ASSERT_TRUE(std::regex_match(repeated, again, full)) << repeated;
    // Asking again for the same alias, in any case, gives the same number, while another alias on
    // the same data source gets its own.
    EXPECT_EQ(first[1], again[1]);
    const std::string plainReference = engine->OdbcExternalReference(*engine->FindAlias("plain"));
    ASSERT_TRUE(std::regex_match(plainReference, other, plain)) << plainReference;
    EXPECT_NE(first[1], other[1]);
    // A user id holding ";" goes in braces, as the reference's reader takes it.
    engine->AddDbAlias("semi", "", "sales", "u;1", "p;w");
    const std::string semi = engine->OdbcExternalReference(*engine->FindAlias("semi"));
    EXPECT_TRUE(std::regex_match(semi, std::regex("\\[ODBC;DSN=sales;UID=\\{u;1\\};SOURCE=\\d+\\]\\."))) << semi;
}

// The application database reaches a PostgreSQL table through the reference, and what a
// failing statement says never holds the password.
TEST(ExternalReferences, TheApplicationDatabaseReadsAServerTableThroughTheReference) {
    TARNWICK_REQUIRE_SOURCE(pg, Server::Postgres);
    EngineFixture fixture;
    auto engine = fixture.makeEngine();
    const std::string table = zelk::test_support::uniqueName("tw_reference");
    auto server = zelk::test_support::openConnection(pg);
    zelk::test_support::runStatements(*server, {"drop table if exists " + table, "create table " + table + " (id int)",
                                                "insert into " + table + " values (1), (2), (3)"});
    engine->AddDbAlias("pg", "", pg.name, pg.user, pg.password);
    const std::string reference = engine->OdbcExternalReference(*engine->FindAlias("pg"));
    EXPECT_EQ(reference.find(pg.password), std::string::npos);
    const auto connection = engine->Shared().AppDbConnection();
    // The reference ends with "].", so the table name follows it directly.
    auto rows = connection->execute("select count(*) from " + reference + table);
    EXPECT_EQ(rows->fields().item(std::size_t{0}).value().toInt32(), 3);
    rows->close();
    // The error text may quote the failing statement or the driver's message, and neither may show
    // the password.
    try {
        connection->execute("select count(*) from " + reference + "no_such_table_here");
        ADD_FAILURE() << "a missing table was read";
    } catch (const automation::EngineError& error) {
        EXPECT_EQ(error.description().find(pg.password), std::string::npos) << error.description();
    }
    // A removed alias's connect string is forgotten.
    engine->RemoveDbAlias("PG");
    // The reference text is unchanged, but its number no longer leads to a connect string, so a
    // statement that worked before now fails.
    EXPECT_THROW(connection->execute("select count(*) from " + reference + table), automation::EngineError);
    // Dropped over the direct server connection, because the reference has stopped working.
    zelk::test_support::runStatements(*server, {"drop table " + table});
}

// A temporary folder too long for the native library's result file paths: the engine keeps
// its own folder in the system's short one, and server reads through the native link work.
TEST(EngineMembers, ALongTemporaryFolderLeavesRoomForResultFiles) {
    TARNWICK_REQUIRE_SOURCE(pg, Server::Postgres);
    EngineFixture fixture;
    const std::string longFolder = fixture.home() + "/" + std::string(90, 't');
    std::filesystem::create_directories(longFolder);
    tarnwick::testing::ScopedEnv env;
    // Set before the engine is made, so that it meets the long folder when it chooses its own.
    // XDG_RUNTIME_DIR is removed so that it cannot offer another place.
    env.set("XDG_RUNTIME_DIR", std::nullopt).set("TMPDIR", longFolder);
    auto engine = fixture.makeEngine();
    // rfind with position 0 gives 0 only if the path starts with this text, which shows the long
    // folder was passed over.
    EXPECT_EQ(engine->Shared().TempFolder().rfind("/tmp/tarnwick-engine-", 0), 0u) << engine->Shared().TempFolder();
    engine->AddDbAlias("pg", "", pg.name, pg.user, pg.password);
    // The condition leaves the one row of the connected database, and the server works out 42.
    std::string query = "select 6 * 7 as answer from [pg].pg_database where datname = current_database()";
    const auto rows = engine->SQLRead(query);
    ASSERT_FALSE(rows->eof());
    EXPECT_EQ(rows->fields().item(std::size_t{0}).value().toInt32(), 42);
    // Copied first, since the engine cannot be asked once it is released; release must delete the
    // folder.
    const std::string folder = engine->Shared().TempFolder();
    engine.reset();
    EXPECT_FALSE(std::filesystem::exists(folder));
}

}  // namespace
