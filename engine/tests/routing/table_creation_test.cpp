// Tables made on one alias from a query on another: the columns hold the source's values, in
// types the target offers; long columns are left out of the copy when the caller asks.

#include "routing_test_support.h"

#include "ado/connection.h"
#include "ado/recordset.h"
#include "automation/variant.h"
#include "zelk/engine_errors.h"

#include <gtest/gtest.h>

namespace {

using zelk::test_support::RoutingFixture;
using zelk::test_support::Rows;
using zelk::test_support::rowTexts;
using zelk::test_support::uniqueName;

class TableCreation : public RoutingFixture {
protected:
    // A PostgreSQL table with a long text column among plain ones.
    std::string sourceWithNotes() {
        const std::string table = uniqueName("tw_notes");
        createTable(*pgServer_, "pg", table,
                    "id integer primary key, name varchar(40), amount numeric(12,2), day date, notes text",
                    {"1, 'K\xC3\xB6ln', 12.50, '2024-02-29', repeat('n', 70000)", "2, null, null, null, null",
                     "3, 'x''y', -0.01, '1999-12-31', 'short'"});
        return table;
    }

    // A new table name on the server, free now and dropped when the test ends (the fixture
    // drops the tables it made).
    std::string freeTableName(ado::Connection& server, const std::string& stem) {
        const std::string table = uniqueName(stem);
        createTable(server, "", table, "x integer", {});
        server.execute("drop table " + table, nullptr, ado::adExecuteNoRecords);
        return table;
    }

    std::vector<std::pair<std::string, ado::Connection*>> servers() const {
        return {{"pg", pgServer_.get()}, {"maria", mariaServer_.get()}};
    }

    // The table made on the alias from the whole of a SQLite table; its name.
    std::string madeFromSqliteTable(const std::string& alias, ado::Connection& server, const std::string& source) {
        const std::string target = freeTableName(server, "tw_lite_made");
        std::string query = "lite: select * from " + source;
        engine_->CreateTableAs("[" + alias + "]." + target, query, nullptr);
        return target;
    }
};

TEST_F(TableCreation, APostgresQueryBecomesAMariaDbTableWithAllItsValues) {
    TARNWICK_REQUIRE_SERVER_ALIASES();
    const std::string source = sourceWithNotes();
    const std::string target = freeTableName(*mariaServer_, "tw_made");
    std::string query = "select id, name, amount, day, notes from [pg]." + source + " order by id";
    engine_->CreateTableAs("[maria]." + target, query, nullptr);
    const std::string columns = "select id, name, amount, day, notes from ";
    EXPECT_EQ(sourceRows(*mariaServer_, columns + target + " order by id"),
              sourceRows(*pgServer_, columns + source + " order by id"));
    // The types the mapping chose from what MariaDB's driver offers.
    EXPECT_EQ(sourceRows(*mariaServer_, "select column_type from information_schema.columns where table_name = '" +
                                            target + "' and table_schema = database() order by ordinal_position"),
              (Rows{{"int(11)"}, {"varchar(40)"}, {"decimal(28,2)"}, {"date"}, {"mediumtext"}}));
    EXPECT_EQ(progressLines(),
              (std::vector<std::string>{"[maria]." + target + " is created.", "Copying rows to [maria]." + target,
                                        "3 rows inserted successfully."}));
}

TEST_F(TableCreation, LongColumnsAreLeftOutWhenTheCallerAsks) {
    TARNWICK_REQUIRE_SERVER_ALIASES();
    const std::string source = sourceWithNotes();
    for (const auto& [alias, server] : std::vector<std::pair<std::string, ado::Connection*>>{
             {"maria", mariaServer_.get()}, {"lite", liteServer_.get()}}) {
        SCOPED_TRACE(alias);
        const std::string target = freeTableName(*server, "tw_short");
        std::string query = "select id, name, notes, amount from [pg]." + source;
        automation::Variant msg;
        engine_->CreateTableAs("[" + alias + "]." + target, query, &msg);
        EXPECT_EQ(msg.textOrEmpty(), "notes");
        EXPECT_EQ(sourceRows(*server, "select id, name, notes, amount from " + target + " order by id"),
                  sourceRows(*pgServer_, "select id, name, null, amount from " + source + " order by id"));
    }
}

TEST_F(TableCreation, APostgresQueryBecomesASqliteTable) {
    TARNWICK_REQUIRE_SERVER_ALIASES();
    const std::string source = sourceWithNotes();
    // Without long columns one SELECT ... INTO on the SQLite file; with them the table is made
    // from the mapped types and filled by the native transfer.
    for (const std::string columns : {"id, name, amount, day", "id, name, amount, day, notes"}) {
        SCOPED_TRACE(columns);
        const std::string target = freeTableName(*liteServer_, "tw_lite");
        std::string query = "pg: select " + columns + " from " + source + " where id > 1 order by id";
        engine_->CreateTableAs("[lite]." + target, query, nullptr);
        EXPECT_EQ(sourceRows(*liteServer_, "select " + columns + " from " + target + " order by id"),
                  sourceRows(*pgServer_, "select " + columns + " from " + source + " where id > 1 order by id"));
    }
}

// A SQLite table of long texts and pictures as users declare them there (LONGTEXT, LONGBLOB, a
// VARCHAR without a length) becomes a server table with every row whole: the query reaches the
// desktop file through the application database, which attaches it.
TEST_F(TableCreation, ASqliteTableOfLongValuesBecomesAServerTableWithEveryRow) {
    TARNWICK_REQUIRE_SERVER_ALIASES();
    const std::string source = uniqueName("tw_media");
    createTable(
        *liteServer_, "lite", source, "id integer primary key, notes longtext, photo longblob, label varchar",
        {"1, '" + std::string(2000, 'a') + "', x'" + std::string(600, 'f') + "', '" + std::string(300, 'b') + "'",
         "2, 'short', x'00', null"});
    for (const auto& [alias, server] : servers()) {
        SCOPED_TRACE(alias);
        const std::string target = madeFromSqliteTable(alias, *server, source);
        const std::string lengths = alias == "pg"
                                        ? "select id, length(notes), length(photo), length(label) from "
                                        : "select id, char_length(notes), length(photo), char_length(label) from ";
        EXPECT_EQ(sourceRows(*server, lengths + target + " order by id"),
                  (Rows{{"1", "2000", "300", "300"}, {"2", "5", "1", std::nullopt}}));
    }
}

// A server table made from a SQLite table takes the declared types (a DECIMAL(5,2) as such, a
// DATE as a moment, since SQLite's dates may hold times) and every row that fits them: the rows
// went through a description of the SQLite3 ODBC driver's, which gives a DECIMAL(5,2) as a text
// of 5 characters, too short for -123.45, and a DATE as a text of a date alone.
TEST_F(TableCreation, ASqliteTableOfDecimalsAndDatesBecomesAServerTableWithEveryRow) {
    TARNWICK_REQUIRE_SERVER_ALIASES();
    const std::string source = uniqueName("tw_overrun");
    createTable(*liteServer_, "lite", source, "id integer primary key, amount decimal(5,2), day date",
                {"1, -123.45, '1999-12-31 23:59:59'", "2, 1.5, '2024-02-29'", "3, 999.99, null"});
    for (const auto& [alias, server] : servers()) {
        SCOPED_TRACE(alias);
        const std::string target = madeFromSqliteTable(alias, *server, source);
        EXPECT_EQ(
            sourceRows(*server, "select id, amount, day from " + target + " order by id"),
            (Rows{{"1", "-123.45", "1999-12-31 23:59:59"}, {"2", "1.5", "2024-02-29"}, {"3", "999.99", std::nullopt}}));
    }
}

TEST_F(TableCreation, KeyColumnsOfADesktopTableAreMadeNotNull) {
    TARNWICK_REQUIRE_SERVER_ALIASES();
    createTable(*liteServer_, "lite", "keyed", "id integer primary key, code varchar(5) unique, note varchar(20)",
                {"1, 'a', 'x'", "2, 'b', null"});
    const std::string target = freeTableName(*mariaServer_, "tw_keyed");
    std::string query = "select * from [lite].keyed";
    engine_->CreateTableAs("[maria]." + target, query, nullptr);
    EXPECT_EQ(sourceRows(*mariaServer_,
                         "select column_name, is_nullable from information_schema.columns where "
                         "table_name = '" +
                             target +
                             "' and table_schema = database() order by "
                             "ordinal_position"),
              (Rows{{"id", "NO"}, {"code", "NO"}, {"note", "YES"}}));
    EXPECT_EQ(sourceRows(*mariaServer_, "select id, code, note from " + target + " order by id"),
              sourceRows(*liteServer_, "select id, code, note from keyed order by id"));
}

TEST_F(TableCreation, AColumnNameTheDriverRefusesIsQuotedOnTheSecondTry) {
    TARNWICK_REQUIRE_SERVER_ALIASES();
    const std::string source = sourceWithNotes();
    const std::string target = freeTableName(*mariaServer_, "tw_quoted");
    std::string query = "select id as \"order\", name as \"select\" from [pg]." + source;
    engine_->CreateTableAs("[maria]." + target, query, nullptr);
    EXPECT_EQ(sourceRows(*mariaServer_, "select `order`, `select` from " + target + " order by 1"),
              sourceRows(*pgServer_, "select id, name from " + source + " order by 1"));
}

// A SQLite table copied into PostgreSQL keeps its names, capitals and blanks too, and reads back
// under them; its DATETIME column, whose values carry no zone, becomes a timestamp without zone.
TEST_F(TableCreation, APostgresCopyKeepsItsNamesAndItsTimesWithoutZone) {
    TARNWICK_REQUIRE_SERVER_ALIASES();
    const std::string source = uniqueName("tw_invoice");
    createTable(*liteServer_, "lite", source, "\"InvoiceId\" integer, \"Unit Price\" numeric(10,2), placed DATETIME",
                {"1, 2.5, '2024-02-29 13:45:10'", "2, null, '1999-12-31 23:59:59'"});
    for (const std::string& name : {uniqueName("InvoiceLine"), uniqueName("Invoice Line set")}) {
        SCOPED_TRACE(name);
        const std::string quoted = "\"" + name + "\"";
        struct Dropped {
            ado::Connection& server;
            std::string table;
            ~Dropped() {
                try {
                    server.execute("drop table if exists " + table, nullptr, ado::adExecuteNoRecords);
                } catch (...) {
                }
            }
        } dropped{*pgServer_, quoted};
        const bool plain = name.find(' ') == std::string::npos;
        std::string query = "select * from [lite]." + source;
        engine_->CreateTableAs("[pg]." + (plain ? name : quoted), query, nullptr);
        EXPECT_EQ(
            sourceRows(*pgServer_,
                       "select column_name, data_type from information_schema.columns where "
                       "table_name = '" +
                           name + "' order by ordinal_position"),
            (Rows{{"InvoiceId", "integer"}, {"Unit Price", "numeric"}, {"placed", "timestamp without time zone"}}));
        EXPECT_EQ(sourceRows(*pgServer_, "select \"InvoiceId\", \"Unit Price\", placed from " + quoted + " order by 1"),
                  (Rows{{"1", "2.5", "2024-02-29 13:45:10"}, {"2", std::nullopt, "1999-12-31 23:59:59"}}));
    }
}

TEST_F(TableCreation, FailuresSayWhichHalfFailed) {
    TARNWICK_REQUIRE_SERVER_ALIASES();
    const std::string source = sourceWithNotes();
    const std::string existing = uniqueName("tw_exists");
    createTable(*mariaServer_, "maria", existing, "id integer", {});
    std::string query = "select id, name from [pg]." + source;
    try {
        engine_->CreateTableAs("[maria]." + existing, query, nullptr);
        ADD_FAILURE() << "no error";
    } catch (const automation::EngineError& error) {
        EXPECT_TRUE(error.description().starts_with("Failed to create table:")) << error.description();
        EXPECT_NE(error.description().find(existing), std::string::npos) << error.description();
    }
    EXPECT_EQ(progressLines(), std::vector<std::string>{"Failed to create table [maria]." + existing + "."});
    std::string noAlias = "select id from [pg]." + source;
    EXPECT_THROW(engine_->CreateTableAs("plain_table", noAlias, nullptr), automation::EngineError);
}

TEST_F(TableCreation, RemoveLongFieldKeepsTheOtherColumnsByPosition) {
    TARNWICK_REQUIRE_SERVER_ALIASES();
    const std::string source = sourceWithNotes();
    const std::string target = uniqueName("tw_emp2");
    createTable(*mariaServer_, "maria", target, "ident integer, notes2 longtext, label varchar(40)", {});
    struct Case {
        std::string read, write, readAfter, writeAfter, message;
    };
    const std::vector<Case> cases = {
        {"select id, notes, name from [pg]." + source + " where id > 5", "INSERT INTO [maria]." + target,
         "SELECT id, name from [pg]." + source + " where id > 5", "INSERT INTO [maria]." + target + "(ident, label)",
         "notes"},
        {"select coalesce(name, 'a, b'), amount from [pg]." + source, "INSERT INTO [maria]." + target,
         "select coalesce(name, 'a, b'), amount from [pg]." + source, "INSERT INTO [maria]." + target, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.read);
        std::string read = c.read, write = c.write;
        automation::Variant msg;
        engine_->RemoveLongField(read, write, msg);
        EXPECT_EQ(read, c.readAfter);
        EXPECT_EQ(write, c.writeAfter);
        EXPECT_EQ(msg.textOrEmpty(), c.message);
    }
}

}  // namespace
