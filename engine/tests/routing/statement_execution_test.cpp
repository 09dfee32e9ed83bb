// Statements through the engine's SQL entry points on the aliases of the test services: every
// test compares the rows that arrive with the rows at their source, value by value.

#include "routing_test_support.h"

#include "ado/connection.h"
#include "ado/recordset.h"
#include "automation/collection.h"
#include "zelk/engine_errors.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

using zelk::test_support::RoutingFixture;
using zelk::test_support::Rows;
using zelk::test_support::rowTexts;
using zelk::test_support::runStatements;

// Each test sends its statement through the engine and then reads the tables over the direct
// server connections, so the expected rows do not pass through the routing under test. The
// statements find those same servers by the aliases pg, maria and lite; txt names the text folder.
class StatementExecution : public RoutingFixture {};

TEST_F(StatementExecution, SelectOnOneAliasOfEachKindGivesTheSourceRows) {
    TARNWICK_REQUIRE_SERVER_ALIASES();
    // The name returned here is used for the other two servers as well, so the sample table must
    // carry the same name wherever it is filled within one test.
    const std::string table = fillSampleTable(*pgServer_, "pg");
    fillSampleTable(*mariaServer_, "maria");
    fillSampleTable(*liteServer_, "lite");
    for (const auto& [alias, server] : std::vector<std::pair<std::string, ado::Connection*>>{
             {"pg", pgServer_.get()}, {"maria", mariaServer_.get()}, {"lite", liteServer_.get()}}) {
        SCOPED_TRACE(alias);
        const Rows expected = sourceRows(*server, "select id, name, amount, day from " + table + " order by id");
        // The same query is written once with the alias as a prefix and once as a bracketed
        // reference spread over several lines; both must give the rows of the source.
        for (std::string query : {alias + ": select id, name, amount, day from " + table + " order by id",
                                  "select id, name, amount, day\n  from [" + alias + "]." + table + "\n order by id"}) {
            SCOPED_TRACE(query);
            const auto result = engine_->SQLRead(query);
            ASSERT_TRUE(result);
            EXPECT_EQ(rowTexts(*result), expected);
        }
    }
}

}  // namespace

namespace {

// Turns a caught error into the short code used in the case tables by taking off the base number.
std::int32_t engineCode(const automation::EngineError& error) { return error.number() - zelk::EngineErrorNumber(0); }

TEST_F(StatementExecution, LongTextOfPostgresComesWholeByTheAdoRoad) {
    TARNWICK_REQUIRE_SERVER_ALIASES();
    const std::string table = zelk::test_support::uniqueName("tw_long");
    // The four bodies cover a text far beyond usual buffer sizes, an empty text, a Null and a text
    // with a two-byte UTF-8 letter. Empty and Null must stay distinct on the way.
    createTable(*pgServer_, "pg", table, "id integer, body text",
                {"1, repeat('ab', 60000)", "2, ''", "3, null", "4, 'K\xC3\xB6ln'"});
    const Rows expected = sourceRows(*pgServer_, "select id, body from " + table + " order by id");
    std::string query = "select id, body from [pg]." + table + " order by id";
    const auto result = engine_->SQLRead(query);
    ASSERT_TRUE(result);
    EXPECT_EQ(rowTexts(*result), expected);
    // The long flag is one bit among the field's attributes, so it is masked out before the
    // comparison.
    EXPECT_EQ(result->fields().item(std::size_t{1}).attributes() & ado::adFldLong, ado::adFldLong);
    // The expected rows come from the server connection, so their own length is checked too: 60000
    // times two characters is 120000. If that reading were cut short in the same way as the
    // engine's, the comparison above would still hold.
    EXPECT_EQ(expected[0][1]->size(), 120000u);

    // The limit must hold for a long text column as well: of the four rows the first two in id
    // order arrive.
    std::int32_t top = 2;
    const auto first = engine_->SQLReadTop(query, top);
    ASSERT_TRUE(first);
    EXPECT_EQ(rowTexts(*first), Rows(expected.begin(), expected.begin() + 2));

    // A batch that writes is never run a second time: its long result is refused instead.
    std::string batch = "pg: update " + table + " set id = id + 10 where id = 4; select id, body from " + table;
    EXPECT_THROW(engine_->SQLExecute(batch), automation::EngineError);
    // Row 4 now has the id 14, which shows that the update took effect although the call ended in
    // an error. A caller must not take the error to mean that nothing was written.
    EXPECT_EQ(sourceRows(*pgServer_, "select id from " + table + " where id > 4"), (Rows{{"14"}}));
}

TEST_F(StatementExecution, JoinAcrossSqlitePostgresAndATextFolder) {
    TARNWICK_REQUIRE_SERVER_ALIASES();
    const std::string orders = zelk::test_support::uniqueName("tw_orders");
    // Di has the code 3, which the regions in the text folder do not contain, so order 13 drops
    // out of the join while the other four orders find a region.
    createTable(*liteServer_, "lite", "customers", "id integer, name varchar(20), code integer",
                {"1, 'Ada', 1", "2, 'Bo', 2", "3, 'Cy', 4", "4, 'Di', 3"});
    createTable(*pgServer_, "pg", orders, "id integer, customer integer, amount numeric(12,2)",
                {"10, 1, 12.50", "11, 3, 7.25", "12, 1, 1.00", "13, 4, 9.99", "14, 2, 0.10"});
    // The statement carries two traps besides its three aliases: PG in capitals must find the
    // alias pg, and the apostrophe in the line comment must not be read as the start of a literal.
    std::string query =
        "select c.name, o.amount, r.region\n"
        "  from [lite].customers c, [PG]." +
        orders +
        " o, [txt].regions r\n"
        " where o.customer = c.id and r.code = c.code -- Di's code has no region\n"
        " order by o.id";
    const auto result = engine_->SQLRead(query);
    ASSERT_TRUE(result);
    // The rows follow the order ids 10, 11, 12 and 14. Amounts are compared as numbers turned to
    // text, so 12.50 arrives as 12.5 and 1.00 as 1.
    EXPECT_EQ(rowTexts(*result),
              (Rows{{"Ada", "12.5", "North"}, {"Cy", "7.25", "West"}, {"Ada", "1", "North"}, {"Bo", "0.1", "South"}}));
}

TEST_F(StatementExecution, InsertSelectFromPostgresIntoMariaDbGoesThroughTheNativeTransfer) {
    TARNWICK_REQUIRE_SERVER_ALIASES();
    const std::string source = fillSampleTable(*pgServer_, "pg");
    const std::string target = zelk::test_support::uniqueName("tw_target");
    createTable(*mariaServer_, "maria", target,
                "id integer primary key, name varchar(40), amount numeric(12,2), day date", {});
    std::string statement = "insert into [maria]." + target + " select id, name, amount, day from [PG]." + source;
    // The return value is the number of rows written, here the four rows of the sample table.
    EXPECT_EQ(engine_->SQLWrite(statement), 4);
    const std::string columns = "select id, name, amount, day from ";
    // Both sides are read in id order, because a table gives no promise about the order in which
    // it returns its rows.
    EXPECT_EQ(sourceRows(*mariaServer_, columns + target + " order by id"),
              sourceRows(*pgServer_, columns + source + " order by id"));
    // The whole list is compared, so an additional line, such as one about failed rows, would fail
    // the test too.
    EXPECT_EQ(progressLines(), std::vector<std::string>{"4 rows inserted successfully."});
}

TEST_F(StatementExecution, RowsRefusedByTheTargetAreCountedAndTheOthersWritten) {
    TARNWICK_REQUIRE_SERVER_ALIASES();
    const std::string source = fillSampleTable(*pgServer_, "pg");
    const std::string target = zelk::test_support::uniqueName("tw_target");
    // The row with id 3 already exists, so the primary key refuses one of the four source rows and
    // accepts the other three.
    createTable(*mariaServer_, "maria", target, "id integer primary key, name varchar(40)", {"3, 'already here'"});
    std::string statement = "insert into [maria]." + target + " select id, name from [pg]." + source;
    // The refused row neither raises an error nor counts: the result is 3, and the failure is
    // reported in the progress lines alone.
    EXPECT_EQ(engine_->SQLWrite(statement), 3);
    EXPECT_EQ(sourceRows(*mariaServer_, "select id from " + target + " order by id"),
              (Rows{{"1"}, {"2"}, {"3"}, {"4"}}));
    EXPECT_EQ(progressLines(),
              (std::vector<std::string>{"3 rows inserted successfully.", "1 rows failed to be inserted."}));
}

TEST_F(StatementExecution, SelectIntoASqliteAliasFromPostgres) {
    TARNWICK_REQUIRE_SERVER_ALIASES();
    const std::string source = fillSampleTable(*pgServer_, "pg");
    // The table copied is not created beforehand; the statement has to make it from the columns of
    // the select. The condition leaves out row 4 and must apply at the source.
    std::string statement = "select id, name, amount, day into [lite].copied from [pg]." + source + " where id <> 4";
    const auto results = engine_->SQLExecute(statement);
    // One statement gives one entry in the collection, even though making the table and copying
    // the rows are separate steps.
    ASSERT_EQ(results->count(), 1u);
    const std::string columns = "select id, name, amount, day from ";
    EXPECT_EQ(sourceRows(*liteServer_, columns + "copied order by id"),
              sourceRows(*pgServer_, columns + source + " where id <> 4 order by id"));
}

TEST_F(StatementExecution, CreateTableAsSelectMakesTheTableOnMariaDbAndCopiesTheRows) {
    TARNWICK_REQUIRE_SERVER_ALIASES();
    const std::string source = fillSampleTable(*pgServer_, "pg");
    const std::string made = zelk::test_support::uniqueName("tw_made");
    createTable(*mariaServer_, "maria", made, "x integer", {});
    // The table is dropped again so that its name is free: the statement under test has to make
    // the table itself, and would fail on one that is still there.
    mariaServer_->execute("drop table " + made, nullptr, ado::adExecuteNoRecords);
    std::string statement =
        "create table [maria]." + made + " as select id, name, amount, day from [pg]." + source + " where id < 4";
    const auto results = engine_->SQLExecute(statement);
    ASSERT_EQ(results->count(), 1u);
    // The entry holds the number of rows copied: ids 1 to 3 pass the condition. The collection
    // counts its items from 1, unlike the fields of a recordset, which count from 0.
    EXPECT_EQ(results->item(1).toInt32(), 3);
    const std::string columns = "select id, name, amount, day from ";
    EXPECT_EQ(sourceRows(*mariaServer_, columns + made + " order by id"),
              sourceRows(*pgServer_, columns + source + " where id < 4 order by id"));
}

TEST_F(StatementExecution, SelectIntoATextFolderAndReadItBack) {
    TARNWICK_REQUIRE_SERVER_ALIASES();
    const std::string source = fillSampleTable(*pgServer_, "pg");
    // The text folder is source and target at once: regions is read from it and joined is written
    // to it, while the other half of the join comes from PostgreSQL.
    std::string statement = "select s.id, s.name, r.region into [txt].joined from [pg]." + source +
                            " s, [txt].regions r where r.code = s.id";
    // The count is not looked at here; the proof is the reading of the new table below.
    engine_->SQLWrite(statement);
    std::string readBack = "txt: select id, name, region from joined order by id";
    const auto result = engine_->SQLRead(readBack);
    ASSERT_TRUE(result);
    // Row 3 is missing because no region has that code. The names contain brackets, a dot, an
    // apostrophe and a colon, the very characters that mark aliases and literals in a statement,
    // and they must come through as plain data.
    EXPECT_EQ(rowTexts(*result),
              (Rows{{"1", "K\xC3\xB6ln [x].y", "North"}, {"2", "it's: a colon", "South"}, {"4", "plain", "West"}}));
}

TEST_F(StatementExecution, DistributedUpdatesOfADesktopAndAnOdbcTarget) {
    TARNWICK_REQUIRE_SERVER_ALIASES();
    const std::string prices = zelk::test_support::uniqueName("tw_prices");
    // Prices exist for the ids 1, 3 and 9, items for 1, 2 and 3. Two pairs match, so the first
    // update reports 2, item 2 keeps its 0 and price 9 has no effect.
    createTable(*pgServer_, "pg", prices, "id integer, price numeric(12,2)", {"1, 1.50", "3, 3.50", "9, 9.50"});
    createTable(*liteServer_, "lite", "items", "id integer, price numeric(12,2), label varchar(10)",
                {"1, 0, 'a'", "2, 0, 'b'", "3, 0, 'c'"});
    std::string intoLite = "update [lite].items i, [pg]." + prices + " p set i.price = p.price where i.id = p.id";
    EXPECT_EQ(engine_->SQLWrite(intoLite), 2);
    EXPECT_EQ(sourceRows(*liteServer_, "select id, price from items order by id"),
              (Rows{{"1", "1.5"}, {"2", "0"}, {"3", "3.5"}}));

    const std::string items = zelk::test_support::uniqueName("tw_items");
    createTable(*mariaServer_, "maria", items, "id integer, label varchar(10)", {"1, 'x'", "2, 'x'", "5, 'x'"});
    // The extra condition on the source leaves items 2 and 3, and of these only 2 exists in the
    // target. Row 1 would match by id but is held back by the condition, so its label stays x and
    // the count is 1.
    std::string intoMaria =
        "update [maria]." + items + " m, [lite].items i set m.label = i.label where m.id = i.id and i.id > 1";
    EXPECT_EQ(engine_->SQLWrite(intoMaria), 1);
    EXPECT_EQ(sourceRows(*mariaServer_, "select id, label from " + items + " order by id"),
              (Rows{{"1", "x"}, {"2", "b"}, {"5", "x"}}));
}

TEST_F(StatementExecution, WritesIntoMariaDbFromAJoinOfPostgresAndSqlite) {
    TARNWICK_REQUIRE_SERVER_ALIASES();
    const std::string prices = zelk::test_support::uniqueName("tw_prices");
    createTable(*pgServer_, "pg", prices, "id integer, price numeric(12,2)", {"1, 1.50", "3, 3.50", "9, 9.50"});
    createTable(*liteServer_, "lite", "items", "id integer, label varchar(10)", {"1, 'a'", "2, 'b'", "3, 'c'"});
    const std::string target = zelk::test_support::uniqueName("tw_target");
    // The row with id 7 has no partner in either source. It must survive the insert and, further
    // down, the delete.
    createTable(*mariaServer_, "maria", target, "id integer, label varchar(10), price numeric(12,2)", {"7, 'old', 0"});
    // The rows are read in the application database, which reaches both sources.
    std::string insert = "insert into [maria]." + target + " select i.id, i.label, p.price from [lite].items i, [pg]." +
                         prices + " p where p.id = i.id";
    // Ids 1 and 3 have both an item and a price; item 2 lacks a price and price 9 lacks an item,
    // so two rows are written.
    EXPECT_EQ(engine_->SQLWrite(insert), 2);
    EXPECT_EQ(sourceRows(*mariaServer_, "select id, label, price from " + target + " order by id"),
              (Rows{{"1", "a", "1.5"}, {"3", "c", "3.5"}, {"7", "old", "0"}}));

    // The items hold the ids 1, 2 and 3, the target by now 1, 3 and 7. The delete therefore
    // removes two rows, and item 2 finds nothing to remove.
    std::string remove =
        "delete from [maria]." + target + " t where exists (select 1 from [lite].items i where i.id = t.id)";
    EXPECT_EQ(engine_->SQLWrite(remove), 2);
    EXPECT_EQ(sourceRows(*mariaServer_, "select id from " + target), (Rows{{"7"}}));
    // The lines of both statements add up in the order in which they ran.
    EXPECT_EQ(progressLines(),
              (std::vector<std::string>{"2 rows inserted successfully.", "2 rows deleted successfully."}));
}

// A DELETE across aliases whose only WHERE stands in a subquery has none of its own: it is
// refused before anything runs, whichever alias holds the table.
TEST_F(StatementExecution, DistributedDeleteWithoutItsOwnWhereDeletesNothing) {
    TARNWICK_REQUIRE_SERVER_ALIASES();
    createTable(*pgServer_, "pg", "items", "id integer", {"1", "2"});
    const std::string target = zelk::test_support::uniqueName("tw_keep");
    createTable(*mariaServer_, "maria", target, "id integer", {"1", "2", "3"});
    // The target has the same name on both servers, so one loop can check a native target and a
    // desktop one with the same texts.
    createTable(*liteServer_, "lite", target, "id integer", {"1", "2", "3"});
    for (const auto& [alias, server] : std::vector<std::pair<std::string, ado::Connection*>>{
             {"maria", mariaServer_.get()}, {"lite", liteServer_.get()}}) {
        // The first form has no where at all. The second has one inside the joined subquery, which
        // must not be mistaken for a condition of the delete itself.
        for (const std::string& statement : {"delete from [" + alias + "]." + target + ", [pg].items",
                                             "delete from [" + alias + "]." + target +
                                                 " t join (select id from [pg].items where id > 1) i on t.id = i.id"}) {
            SCOPED_TRACE(statement);
            std::string text = statement;
            // The flag becomes true only for code 53. A statement that is accepted, or refused
            // with another code, leaves it false, and the row count below is still checked in that
            // case.
            bool refused = false;
            try {
                engine_->SQLWrite(text);
            } catch (const automation::EngineError& error) {
                refused = error.number() == zelk::EngineErrorNumber(53);
            }
            EXPECT_TRUE(refused);
            // The count is read from the server itself: a refusal that came after some rows had
            // gone would show here as fewer than 3.
            EXPECT_EQ(sourceRows(*server, "select count(*) from " + target), (Rows{{"3"}}));
        }
    }
}

TEST_F(StatementExecution, ExecuteGivesEveryResultInOrder) {
    TARNWICK_REQUIRE_SERVER_ALIASES();
    const std::string table = fillSampleTable(*pgServer_, "pg");
    fillSampleTable(*liteServer_, "lite");
    for (const auto& [alias, server] :
         std::vector<std::pair<std::string, ado::Connection*>>{{"pg", pgServer_.get()}, {"lite", liteServer_.get()}}) {
        SCOPED_TRACE(alias);
        // The prefix in front applies to both statements of the batch. Setting amount to itself
        // leaves the data as it was but still yields a row count, so the select after it can be
        // compared with the untouched source.
        std::string batch = alias + ": update " + table + " set amount = amount where id < 3; select id, name from " +
                            table + " where id > 2 order by id";
        const auto results = engine_->SQLExecute(batch);
        ASSERT_EQ(results->count(), 2u);
        // Results keep the order of the statements: first the count of the update, which covers
        // ids 1 and 2, then the recordset of the select.
        EXPECT_EQ(results->item(1).toInt32(), 2);
        const auto rows = results->item(2).object<ado::Recordset>();
        ASSERT_TRUE(rows);
        EXPECT_EQ(rowTexts(*rows), sourceRows(*server, "select id, name from " + table + " where id > 2 order by id"));
    }
}

TEST_F(StatementExecution, ReadTopTakesAtMostTheRowsAsked) {
    TARNWICK_REQUIRE_SERVER_ALIASES();
    const std::string table = fillSampleTable(*pgServer_, "pg");
    fillSampleTable(*liteServer_, "lite");
    // The table holds four rows, so an expected 4 stands for no limit. A negative maximum means
    // that on both roads, whereas 0 differs between them.
    struct Case {
        std::string alias;
        std::int32_t rowMax;
        std::size_t rows;
    };
    // Through a native link 0 means all rows; on a desktop connection none.
    for (const Case& c : std::vector<Case>{
             {"pg", 2, 2}, {"pg", 0, 4}, {"pg", -1, 4}, {"lite", 2, 2}, {"lite", 0, 0}, {"lite", -1, 4}}) {
        SCOPED_TRACE(c.alias + " " + std::to_string(c.rowMax));
        std::string query = "select id from [" + c.alias + "]." + table + " order by id";
        std::int32_t rowMax = c.rowMax;
        const auto result = engine_->SQLReadTop(query, rowMax);
        ASSERT_TRUE(result);
        EXPECT_EQ(rowTexts(*result).size(), c.rows);
        // The column is described even when no row arrives, as with the maximum 0 on lite, so a
        // caller can rely on the fields of an empty result.
        EXPECT_EQ(result->fields().count(), 1u);
    }
}

TEST_F(StatementExecution, ReadsAndWritesOfTheWrongKindRunNothing) {
    TARNWICK_REQUIRE_SERVER_ALIASES();
    const std::string table = fillSampleTable(*pgServer_, "pg");
    const std::string target = zelk::test_support::uniqueName("tw_target");
    createTable(*mariaServer_, "maria", target, "id integer", {});
    std::string insert = "insert into [maria]." + target + " select id from [pg]." + table;
    // A statement that writes is not run by the reading entry point. It returns null without
    // raising an error, and the count of 0 on the target shows that no row was inserted.
    EXPECT_EQ(engine_->SQLRead(insert), nullptr);
    EXPECT_EQ(sourceRows(*mariaServer_, "select count(*) from " + target), (Rows{{"0"}}));
    std::string select = "select t.id from [pg]." + table + " t, [maria]." + target + " m";
    // The other way round, a select given to the writing entry point reports 0 rows, again without
    // an error.
    EXPECT_EQ(engine_->SQLWrite(select), 0);
}

TEST_F(StatementExecution, BadStatementsGiveTheEngineMessagesAndTheServersOwnText) {
    TARNWICK_REQUIRE_SERVER_ALIASES();
    // This alias is defined but stands for no supported server. A statement on it therefore gets
    // past the check for unknown aliases, code 44, and must end with code 36.
    engine_->AddDbAlias("void", "", "", "", "");
    struct Case {
        std::string statement;
        std::int32_t code;
        std::string text;  // a part of the description
    };
    // Code 28 gathers statements that lead to no single place: empty or blank text, a select that
    // names no alias, and a prefix that disagrees with the alias in the from. Code 0 means that
    // the number is not compared, only the text.
    const std::vector<Case> cases = {
        {"select * from [nosuch].t", 44, "Alias nosuch is not defined yet"},
        {"select * from [pg].t where name = 'x", 47, "Unbalanced quote"},
        {"select * from [pg.t", 53, "Syntax error in query."},
        {"", 28, "Bad query"},
        {"  \r\n ", 28, "Bad query"},
        {"select 1", 28, "Bad query"},
        {"pg: select * from [lite].t", 28, "Bad query"},
        {"nosuch: select 1", 44, "Alias nosuch is not defined yet"},
        {"select * from [void].t", 36, "Zelk does not support this server yet."},
        {"pg: select * from tw_no_such_table", 43, "tw_no_such_table"},
        {"select * from [lite].tw_no_such_table", 0, "tw_no_such_table"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.statement);
        std::string statement = c.statement;
        try {
            engine_->SQLRead(statement);
            ADD_FAILURE() << "no error";
        } catch (const automation::EngineError& error) {
            if (c.code != 0) {
                EXPECT_EQ(engineCode(error), c.code);
            }
            // Only a part of the description is looked for, because a server puts words of its own
            // around the table name.
            EXPECT_NE(error.description().find(c.text), std::string::npos) << error.description();
        }
    }
}

TEST_F(StatementExecution, AStatementThatFailsHalfWayLeavesNothingOnItsTarget) {
    TARNWICK_REQUIRE_SERVER_ALIASES();
    const std::string target = zelk::test_support::uniqueName("tw_target");
    createTable(*pgServer_, "pg", target, "id integer, v bigint", {});
    createTable(*liteServer_, "lite", "numbers", "id integer, v bigint", {});
    // The recursive select fills the table with the numbers 1 to 1500, so the failure in row 1200
    // comes after many good rows and before the end.
    runStatements(*liteServer_, {"insert into numbers with recursive s(i) as (select 1 union all select i + 1 from s "
                                 "where i < 1500) select i, i from s"});
    createTable(*liteServer_, "lite", "copies", "id integer, v bigint", {});
    // abs() of the smallest integer overflows in the 1200th row.
    const std::string failing = "select id, abs(case when id = 1200 then -9223372036854775807 - 1 else v end) from ";
    // The three statements stay within SQLite, stay within PostgreSQL, and cross from one to the
    // other. The second one fails by division by zero at i = 1000, after 999 rows that could be
    // computed. Each is paired with the query that counts what is left on its target.
    const std::vector<std::pair<std::string, std::string>> statements = {
        {"lite: insert into copies " + failing + "numbers", "select count(*) from copies"},
        {"pg: insert into " + target + " select i, 1 / (1000 - i) from generate_series(1, 1500) i",
         "select count(*) from " + target},
        {"insert into [pg]." + target + " " + failing + "[lite].numbers", "select count(*) from " + target},
    };
    for (const auto& [statement, count] : statements) {
        SCOPED_TRACE(statement);
        std::string text = statement;
        EXPECT_THROW(engine_->SQLWrite(text), automation::EngineError);
        // The server is chosen by how the statement begins: the crossing statement starts with
        // insert, so it is checked on PostgreSQL, where its target lies.
        ado::Connection& server = statement.starts_with("lite") ? *liteServer_ : *pgServer_;
        EXPECT_EQ(sourceRows(server, count), (Rows{{"0"}}));
    }
}

// Across aliases the rows move without one enclosing transaction: when the source fails half
// way, the target keeps what it committed before, and only that: whole row sets from the
// first row on, none at or after the failing row, whatever the road (COPY or row sets of
// plain rows, rows with a long text gathered in row sets).
TEST_F(StatementExecution, ACrossAliasStatementThatFailsHalfWayKeepsOnlyTheRowSetsWrittenBefore) {
    TARNWICK_REQUIRE_SERVER_ALIASES();
    createTable(*liteServer_, "lite", "numbers", "id integer, v bigint, note text", {});
    runStatements(*liteServer_, {"insert into numbers with recursive s(i) as (select 1 union all select i + 1 from s "
                                 "where i < 1500) select i, i, 'note ' || i from s"});
    struct Case {
        std::string alias;
        bool longText;
    };
    // Each server is tried with and without the text column, since a long text sends the rows
    // along another road.
    for (const Case& c : std::vector<Case>{{"pg", false}, {"pg", true}, {"maria", false}, {"maria", true}}) {
        SCOPED_TRACE(c.alias + (c.longText ? ", with a long text" : ""));
        ado::Connection& server = c.alias == "pg" ? *pgServer_ : *mariaServer_;
        const std::string target = zelk::test_support::uniqueName("tw_target");
        createTable(server, c.alias, target, "id integer, v bigint, note text", {});
        // abs() of the smallest integer overflows in the 1200th row.
        std::string statement = "insert into [" + c.alias + "]." + target + " (id, v" + (c.longText ? ", note" : "") +
                                ") select id, abs(case when id = 1200 then -9223372036854775807 - 1 else v end)" +
                                (c.longText ? ", note" : "") + " from [lite].numbers";
        EXPECT_THROW(engine_->SQLWrite(statement), automation::EngineError);
        // The coalesce values stand in for an empty target: with no rows kept, min gives 1 and max
        // gives 0, so the checks below hold for a count of 0 without a case of their own.
        const Rows kept = sourceRows(server,
                                     "select count(*), coalesce(min(id), 1), coalesce(max(id), 0), "
                                     "count(distinct id) from " +
                                         target);
        ASSERT_EQ(kept.size(), 1u);
        const int count = std::stoi(*kept[0][0]);
        // Row sets hold 500 rows. With the failure in row 1200 the count can be 0, 500 or 1000; a
        // count such as 1199 would mean that part of a set was kept.
        EXPECT_EQ(count % 500, 0) << "whole row sets";
        EXPECT_LT(count, 1200);
        EXPECT_EQ(*kept[0][1], "1");
        // The smallest id is 1, and the largest id and the number of distinct ids both equal the
        // count. Together this means that exactly the ids 1 to count are there, without a gap or a
        // duplicate.
        EXPECT_EQ(std::stoi(*kept[0][2]), count);
        EXPECT_EQ(std::stoi(*kept[0][3]), count);
    }
}

}  // namespace

// Values that the field type a driver describes cannot hold: the column comes as the texts the
// server sent, never as an error for the whole read or a Null; a column whose values its type
// holds keeps that type.
TEST_F(StatementExecution, AValueItsFieldTypeCannotHoldArrivesAsTheServersText) {
    TARNWICK_REQUIRE_SERVER_ALIASES();
    struct Case {
        std::string alias;
        std::string column;
        std::vector<std::string> values;
        Rows expected;
        bool becomesText;
    };
    // One value is enough to turn a whole column into texts: 1.5 alone would fit, but beside the
    // 38-digit value it arrives with all 20 decimals. Infinity and NaN fit a double, so that
    // column keeps its type, while a NaN in a numeric column does not. For MariaDB a time is kept
    // within one day; 838:59:59 and a negative time lie outside it.
    const std::vector<Case> cases = {
        {"pg",
         "numeric(38,20)",
         {"1.5", "123456789012345678.12345678901234567890"},
         {{"1.50000000000000000000"}, {"123456789012345678.12345678901234567890"}},
         true},
        {"pg", "numeric", {"'NaN'"}, {{"NaN"}}, true},
        {"pg", "double precision", {"'-Infinity'", "'NaN'", "0.5"}, {{"-1.#INF"}, {"NaN"}, {"0.5"}}, false},
        {"pg", "numeric(12,2)", {"1.5"}, {{"1.5"}}, false},
        {"maria",
         "decimal(65,30)",
         {"12345678901234567890123456789012345.5"},
         {{"12345678901234567890123456789012345.500000000000000000000000000000"}},
         true},
        {"maria", "time", {"'838:59:59'", "'-01:00:00'"}, {{"838:59:59"}, {"-01:00:00"}}, true},
        {"maria", "time", {"'12:34:56'"}, {{"12:34:56"}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.alias + " " + c.column);
        ado::Connection& server = c.alias == "pg" ? *pgServer_ : *mariaServer_;
        const std::string table = zelk::test_support::uniqueName("tw_beyond");
        std::vector<std::string> rows;
        // The index serves as the id, so that order by id returns the values in the order of the
        // case, also where one of them is a NaN or a text.
        for (size_t i = 0; i < c.values.size(); ++i) rows.push_back(std::to_string(i) + ", " + c.values[i]);
        createTable(server, c.alias, table, "id integer, v " + c.column, rows);
        const auto result = engine_->SQLRead(c.alias + ": select v from " + table + " order by id");
        ASSERT_TRUE(result);
        EXPECT_EQ(rowTexts(*result), c.expected);
        // The type is checked besides the texts, because a value such as 12:34:56 reads the same
        // whether its column kept its type or became text.
        EXPECT_EQ(ado::isTextType(result->fields().item(std::size_t{0}).type()), c.becomesText);
    }
}
