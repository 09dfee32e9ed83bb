// The table utilities of the engine on each database: a table's columns and primary key,
// emptying and dropping it; and what they give for tables that do not exist or that are
// files.

#include "export_test_support.h"

#include "ado/recordset.h"
#include "automation/collection.h"
#include "automation/vb_text.h"

#include <fstream>

namespace {

using zelk::test_support::EngineFixture;
using zelk::test_support::itemTexts;
using zelk::test_support::Server;

// Sorts by ORDINAL_POSITION first, since a catalogue need not return columns in table order, and
// lowers the names so that one expectation fits each database. The caller's recordset is left
// sorted and at its end.
std::vector<std::string> columnNames(ado::Recordset& columns) {
    std::vector<std::string> names;
    columns.setSort("ORDINAL_POSITION");
    for (columns.moveFirst(); !columns.eof(); columns.moveNext())
        names.push_back(automation::LCase(columns.fields().item("COLUMN_NAME").value().toString()));
    return names;
}

// A count without grouping gives exactly one row even for an empty table, so the value is read
// without testing eof. A missing table raises an error instead of giving 0.
std::int32_t rowCount(ado::Connection& connection, const std::string& table) {
    auto count = connection.execute("select count(*) from " + table);
    return count->fields().item(std::size_t{0}).value().toInt32();
}

class TableUtilities : public ::testing::Test {
protected:
    // Runs the whole life of one table: create, describe, empty, drop, then ask again. The steps
    // depend on each other, and a failed ASSERT leaves just this method, with the table still in
    // the database.
    void exercise(const std::string& alias, ado::Connection& connection) {
        const std::string table = zelk::test_support::uniqueName("tw_util");
        const std::string name = "[" + alias + "]." + table;
        // Clears a table left from an earlier run. The usual case is that there is none, so the
        // error is swallowed.
        try {
            connection.execute("drop table " + table, nullptr, ado::adExecuteNoRecords);
        } catch (const automation::EngineError&) {
        }
        // The key spans two columns, so their order can be checked too, and the two rows give
        // DeleteTable something to remove.
        zelk::test_support::runStatements(connection, {"create table " + table +
                                                           " (code varchar(10) not null, line int not null, qty int, "
                                                           "primary key (code, line))",
                                                       "insert into " + table + " values ('a', 1, 5)",
                                                       "insert into " + table + " values ('a', 2, 7)"});
        // A writable copy goes to the two describing calls; name stays const for the calls after
        // them.
        std::string tableName = name;
        auto columns = engine_->GetTableColumns(tableName);
        ASSERT_NE(columns, nullptr);
        EXPECT_EQ(columnNames(*columns), (std::vector<std::string>{"code", "line", "qty"}));
        auto key = engine_->GetTablePrimaryKey(tableName);
        ASSERT_NE(key, nullptr);
        std::vector<std::string> keyNames;
        for (const auto& column : itemTexts(*key)) keyNames.push_back(automation::LCase(column));
        EXPECT_EQ(keyNames, (std::vector<std::string>{"code", "line"}));

        // DeleteTable removes the rows and keeps the table: the count that follows gives 0, where
        // a dropped table would raise an error. DropTable then removes the table itself.
        EXPECT_TRUE(engine_->DeleteTable(name));
        EXPECT_EQ(rowCount(connection, table), 0);
        EXPECT_TRUE(engine_->DropTable(name));
        EXPECT_FALSE(engine_->TableExists(name));
        // On a table that is gone, these calls answer false and do not throw.
        EXPECT_FALSE(engine_->DropTable(name));
        EXPECT_FALSE(engine_->DeleteTable(name));
        EXPECT_FALSE(engine_->HasTable(name));
    }

    EngineFixture fixture_;
    std::shared_ptr<zelk::Tarnwick> engine_ = fixture_.makeEngine();
};

// Adds the database as a parameter to the same fixture, so that parameterised tests and plain
// TEST_F tests can share exercise and the engine.
class ServerTableUtilities : public TableUtilities, public ::testing::WithParamInterface<Server> {};

TEST_P(ServerTableUtilities, DescribeKeyEmptyAndDrop) {
    TARNWICK_REQUIRE_SOURCE(source, GetParam());
    // The connection is dereferenced inside the call, so a smart pointer returned here lives until
    // exercise has finished.
    exercise("db", *zelk::test_support::aliasTestDatabase(*engine_, source, "db"));
}

// The lambda names each case after its server instead of by its index, so a failing database can
// be read from the test name.
INSTANTIATE_TEST_SUITE_P(Databases, ServerTableUtilities,
                         ::testing::Values(Server::Sqlite, Server::Postgres, Server::MariaDb),
                         [](const auto& info) { return tarnwick::testing::serverName(info.param); });

TEST_F(TableUtilities, TextFileTable) {
    const std::string folder = tarnwick::testing::makeTempFolder("textalias");
    // Binary mode keeps the \r\n line ends as written on each platform. The first line supplies
    // the column names expected below.
    std::ofstream(folder + "/orders.txt", std::ios::binary) << "id,label,price\r\n1,one,2.5\r\n";
    engine_->AddDbAlias("texts", folder + "/*.txt", "", "", "");
    std::string table = "[texts].orders";
    // A text file has no primary key, and the answer is a null pointer, not an empty collection.
    EXPECT_EQ(engine_->GetTablePrimaryKey(table), nullptr);
    const std::shared_ptr<ado::Recordset> columns = engine_->GetTableColumns(table);
    ASSERT_NE(columns, nullptr);
    EXPECT_EQ(columnNames(*columns), (std::vector<std::string>{"id", "label", "price"}));
    // Zelk.mdb is opened as an SQLite file, whatever its extension suggests. Reading the columns
    // of a text file must leave no table there whose name begins with TEMP; SQLite's LIKE ignores
    // ASCII case, so temp counts as well.
    auto application = zelk::test_support::openSqliteFile(fixture_.home() + "/Zelk.mdb");
    auto temporary = application->execute("select count(*) from sqlite_master where name like 'TEMP%'");
    EXPECT_EQ(temporary->fields().item(std::size_t{0}).value().toInt32(), 0) << "no temporary table left";
}

TEST_F(TableUtilities, UnknownAliasAndMethodsWithoutEffect) {
    std::string table = "[nobody].t";
    try {
        engine_->GetTableColumns(table);
        ADD_FAILURE() << "an unknown alias was accepted";
    } catch (const automation::EngineError& error) {
        EXPECT_EQ(error.description(), "Alias nobody is not defined yet");
    }
    // The result is empty even though the Variant holds text, so callers cannot use this method to
    // convert a value.
    automation::Variant value("text");
    EXPECT_EQ(engine_->VariantToString(value), "");
}

}  // namespace
