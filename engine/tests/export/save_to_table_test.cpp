// A recordset saved as a new table of an alias on each database: the table holds the same
// values, an existing table is left alone, and field names that are no plain identifiers
// become columns of exactly that name.

#include "export_test_support.h"

#include "zelk/engine_errors.h"

#include <fstream>

namespace {

using zelk::test_support::EngineFixture;
using zelk::test_support::everyTypeRecordset;
using zelk::test_support::Server;

void dropIfThere(ado::Connection& connection, const std::string& table) {
    try {
        connection.execute("drop table " + table, nullptr, ado::adExecuteNoRecords);
    } catch (const automation::EngineError&) {
    }
}

class SaveToTable : public ::testing::Test {
protected:
    // Saves the fixture as a new table of the alias and reads it back on the connection.
    void roundTrip(const std::string& alias, ado::Connection& connection) {
        const std::string table = zelk::test_support::uniqueName("tw_saved");
        const std::string name = "[" + alias + "]." + table;
        dropIfThere(connection, table);
        auto rst = everyTypeRecordset();
        std::string errmsg;
        ASSERT_TRUE(engine_->SaveRecordsetToTable(rst, name, errmsg)) << errmsg;
        EXPECT_TRUE(errmsg.empty());
        EXPECT_TRUE(rst->eof());
        auto back = connection.execute("select * from " + table + " order by id");
        auto expected = everyTypeRecordset();
        zelk::test_support::expectSameRows(*expected, *back);
        back->close();

        EXPECT_FALSE(engine_->SaveRecordsetToTable(rst, name, errmsg));
        EXPECT_EQ(errmsg, name + " already exists. You have to drop it first before saving the recordset.");
        connection.execute("drop table " + table, nullptr, ado::adExecuteNoRecords);
    }

    EngineFixture fixture_;
    std::shared_ptr<zelk::Tarnwick> engine_ = fixture_.makeEngine();
};

class SaveToServerTable : public SaveToTable, public ::testing::WithParamInterface<Server> {};

TEST_P(SaveToServerTable, EveryValueComesBack) {
    TARNWICK_REQUIRE_SOURCE(source, GetParam());
    auto connection = zelk::test_support::aliasTestDatabase(*engine_, source, "db");
    roundTrip("db", *connection);
}

// Names with blanks, quotes and SQL in them, and a name the database reserves (MariaDB takes
// "real" for its type), make columns of exactly those names.
TEST_P(SaveToServerTable, FieldNamesThatAreNoPlainIdentifiers) {
    TARNWICK_REQUIRE_SOURCE(source, GetParam());
    auto connection = zelk::test_support::aliasTestDatabase(*engine_, source, "db");
    const std::string table = zelk::test_support::uniqueName("tw_names");
    dropIfThere(*connection, table);
    const std::vector<std::string> names = {"first name", "it's \"odd\"", "x int); drop table y; --", "`b`", "real"};
    auto rst = ado::Recordset::create();
    for (const auto& name : names) rst->fields().append(name, ado::adVarWChar, 30, ado::adFldMayBeNull);
    rst->open();
    rst->addNew();
    for (std::size_t i = 0; i < names.size(); ++i) rst->fields().item(i).setValue(automation::Variant(names[i]));
    rst->update();
    std::string errmsg;
    ASSERT_TRUE(engine_->SaveRecordsetToTable(rst, "[db]." + table, errmsg)) << errmsg;
    auto back = connection->execute("select * from " + table);
    ASSERT_EQ(back->fields().count(), names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(back->fields().item(i).name(), names[i]);
        EXPECT_EQ(back->fields().item(i).value().toString(), names[i]);
    }
    back->close();
    connection->execute("drop table " + table, nullptr, ado::adExecuteNoRecords);
}

// The rows go in one transaction: a row that the database refuses half-way (a Null in a
// field that may not hold one becomes a NOT NULL column) leaves none of the rows before it in
// the table, and the refusal reaches the caller.
class SaveToAtomicServerTable : public SaveToServerTable {};

TEST_P(SaveToAtomicServerTable, ARefusedRowLeavesNoRowWritten) {
    TARNWICK_REQUIRE_SOURCE(source, GetParam());
    auto connection = zelk::test_support::aliasTestDatabase(*engine_, source, "db");
    const std::string table = zelk::test_support::uniqueName("tw_refused");
    dropIfThere(*connection, table);
    auto rst = ado::Recordset::create();
    rst->fields().append("code", ado::adVarWChar, 20, 0);
    rst->open();
    for (const auto& code : {automation::Variant("one"), automation::Variant("two"), automation::Variant::null(),
                             automation::Variant("four")}) {
        rst->addNew();
        rst->fields().item(std::size_t{0}).setValue(code);
        rst->update();
    }
    std::string errmsg;
    EXPECT_THROW(engine_->SaveRecordsetToTable(rst, "[db]." + table, errmsg), automation::EngineError);
    auto count = connection->execute("select count(*) from " + table);
    EXPECT_EQ(count->fields().item(std::size_t{0}).value().toInt32(), 0);
    count->close();
    connection->execute("drop table " + table, nullptr, ado::adExecuteNoRecords);
}

INSTANTIATE_TEST_SUITE_P(Databases, SaveToServerTable,
                         ::testing::Values(Server::Sqlite, Server::Postgres, Server::MariaDb),
                         [](const auto& info) { return tarnwick::testing::serverName(info.param); });

INSTANTIATE_TEST_SUITE_P(Databases, SaveToAtomicServerTable,
                         ::testing::Values(Server::Sqlite, Server::Postgres, Server::MariaDb),
                         [](const auto& info) { return tarnwick::testing::serverName(info.param); });

TEST_F(SaveToTable, ApplicationDatabaseShowsTheRowsWhenItReturns) {
    auto connection = zelk::test_support::openSqliteFile(fixture_.home() + "/Zelk.mdb");
    roundTrip("zelk_default_dbalias", *connection);
}

TEST_F(SaveToTable, NameWithoutAliasOrAliasWithoutConnection) {
    auto rst = everyTypeRecordset();
    std::string errmsg;
    try {
        engine_->SaveRecordsetToTable(rst, "plain_table", errmsg);
        ADD_FAILURE() << "a table without alias was accepted";
    } catch (const automation::EngineError& error) {
        EXPECT_EQ(error.number(), zelk::EngineErrorNumber(48));
    }
    const std::string folder = tarnwick::testing::makeTempFolder("textalias");
    std::ofstream(folder + "/old.txt") << "id\r\n1\r\n";
    engine_->AddDbAlias("texts", folder + "/*.txt", "", "", "");
    try {
        engine_->SaveRecordsetToTable(rst, "[texts].new#txt", errmsg);
        ADD_FAILURE() << "a file alias was given a table";
    } catch (const automation::EngineError& error) {
        EXPECT_EQ(error.number(), zelk::EngineErrorNumber(49));
        EXPECT_EQ(error.description(), "No connection for texts.");
    }
}

}  // namespace
