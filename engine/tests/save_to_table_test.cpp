// A recordset saved as a new table of an alias on each database: the table holds the same
// values, an existing table is left alone, and field names that are no plain identifiers
// become columns of exactly that name.

#include "alias_test_support.h"
#include "engine_test_support.h"
#include "export_test_support.h"

#include "zelk/engine_errors.h"

namespace {

using zelk::test_support::EngineFixture;
using zelk::test_support::everyTypeRecordset;
using zelk::test_support::Server;

// Both helpers work on two sides: the engine writes through the alias, and the given connection
// reads the table back directly. The caller must have both pointing at the same database.
class SaveToTable : public ::testing::Test {
protected:
    // Saves the fixture as a new table of the alias and reads it back on the connection.
    void roundTrip(const std::string& alias, ado::Connection& connection) {
        const std::string table = zelk::test_support::uniqueName("tw_saved");
        const std::string name = "[" + alias + "]." + table;
        // Removes a leftover table, because a save onto an existing one is refused; the error for
        // a missing table is expected and ignored.
        try {
            connection.execute("drop table " + table, nullptr, ado::adExecuteNoRecords);
        } catch (const automation::EngineError&) {
        }
        auto rst = everyTypeRecordset();
        std::string errmsg;
        ASSERT_TRUE(engine_->SaveRecordsetToTable(rst, name, errmsg)) << errmsg;
        EXPECT_TRUE(errmsg.empty());
        // Saving reads the recordset through to its end. That is why the comparison below takes a
        // freshly made one instead of rst.
        EXPECT_TRUE(rst->eof());
        // SQL promises no row order without "order by", and the rows are compared with those of
        // the expected recordset.
        auto back = connection.execute("select * from " + table + " order by id");
        auto expected = everyTypeRecordset();
        zelk::test_support::expectSameRows(*expected, *back);
        // The result is closed before the table is dropped; SQLite, for one, refuses to drop a
        // table while a query on it is still open.
        back->close();

        // An existing table is reported by false and a message that repeats the name as it was
        // passed, alias included; it is not raised as an error.
        EXPECT_FALSE(engine_->SaveRecordsetToTable(rst, name, errmsg));
        EXPECT_EQ(errmsg, name + " already exists. You have to drop it first before saving the recordset.");
        connection.execute("drop table " + table, nullptr, ado::adExecuteNoRecords);
    }

    // Field names with blanks, quotes and SQL in them make columns of those names.
    void oddNames(const std::string& alias, ado::Connection& connection) {
        const std::string table = zelk::test_support::uniqueName("tw_names");
        // The third name would end the column list and start another statement if it were put into
        // the SQL without quoting. Others hold the quote characters themselves, which quoting has
        // to double or otherwise keep apart.
        const std::vector<std::string> names = {"first name", "it's \"odd\"", "x int); drop table y; --", "`b`", "Plain"};
        auto rst = ado::Recordset::create();
        for (const auto& name : names)
            rst->fields().append(name, ado::adVarWChar, 30, ado::adFldIsNullable | ado::adFldMayBeNull);
        rst->open();
        rst->addNew();
        // Each field holds its own name as its value, so a column that is renamed or swapped shows
        // up in the comparison.
        for (std::size_t i = 0; i < names.size(); ++i) rst->fields().item(i).setValue(automation::Variant(names[i]));
        rst->update();
        std::string errmsg;
        ASSERT_TRUE(engine_->SaveRecordsetToTable(rst, "[" + alias + "]." + table, errmsg)) << errmsg;
        auto back = connection.execute("select * from " + table);
        // Stops here on a wrong count, since the loop reads fields by position.
        ASSERT_EQ(back->fields().count(), names.size());
        // The loop leaves out the last name, Plain: it is counted as a column, but its spelling is
        // not compared, as databases may fold the case of a plain identifier. Of the five names,
        // positions 0 to 3 are checked.
        for (std::size_t i = 0; i < names.size() - 1; ++i) {
            EXPECT_EQ(back->fields().item(i).name(), names[i]);
            EXPECT_EQ(back->fields().item(i).value().toString(), names[i]);
        }
        back->close();
        connection.execute("drop table " + table, nullptr, ado::adExecuteNoRecords);
    }

    // Has to come before engine_, which is made from it.
    EngineFixture fixture_;
    std::shared_ptr<zelk::Tarnwick> engine_ = fixture_.makeEngine();
};

TEST_F(SaveToTable, SqliteFile) {
    const std::string file = zelk::test_support::freshSqliteFile();
    // A file alias passes its path as the second argument and leaves the rest empty; the server
    // aliases below do the opposite, with name, user and password.
    engine_->AddDbAlias("lite", file, "", "", "");
    // This is a connection of the test's own, so it sees what the engine has really written to the
    // file.
    auto connection = zelk::test_support::openSqliteFile(file);
    roundTrip("lite", *connection);
    oddNames("lite", *connection);
}

TEST_F(SaveToTable, PostgreSql) {
    TARNWICK_REQUIRE_SOURCE(pg, Server::Postgres);
    engine_->AddDbAlias("pg", "", pg.name, pg.user, pg.password);
    auto connection = zelk::test_support::openConnection(pg);
    roundTrip("pg", *connection);
    oddNames("pg", *connection);
}

TEST_F(SaveToTable, MariaDb) {
    TARNWICK_REQUIRE_SOURCE(maria, Server::MariaDb);
    engine_->AddDbAlias("maria", "", maria.name, maria.user, maria.password);
    auto connection = zelk::test_support::openConnection(maria);
    roundTrip("maria", *connection);
    oddNames("maria", *connection);
}

TEST_F(SaveToTable, ApplicationDatabase) {
    // No alias is added here: zelk_default_dbalias is there from the start and leads to the
    // Zelk.mdb file in the fixture's home.
    auto connection = zelk::test_support::openSqliteFile(fixture_.home() + "/Zelk.mdb");
    roundTrip("zelk_default_dbalias", *connection);
}

TEST_F(SaveToTable, NameWithoutAliasOrAliasWithoutConnection) {
    auto rst = everyTypeRecordset();
    std::string errmsg;
    // These two failures are thrown, unlike the existing table in roundTrip. Code 48 is for a name
    // without an alias, and 49 for an alias such as a text folder that has no database connection
    // to create a table on.
    try {
        engine_->SaveRecordsetToTable(rst, "plain_table", errmsg);
        ADD_FAILURE() << "a table without alias was accepted";
    } catch (const automation::EngineError& error) {
        EXPECT_EQ(error.number(), zelk::EngineErrorNumber(48));
    }
    const std::string folder = tarnwick::testing::makeTempFolder("textalias");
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
