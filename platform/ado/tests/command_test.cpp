/*
 * Runs commands against live databases and checks how values travel through them: bound to ?
 * markers, stored, read back, or returned in a routine's output parameters. A test opens its own
 * connection and creates the tables or routines it needs. It then sets a command's connection,
 * text and type. Parameters are appended in marker order, passed as a list to execute, or fetched
 * from the provider by refresh once the command names its routine. Results come back through a
 * recordset, a forward cursor or the parameter objects. The parameterized tests run per source,
 * while the procedure tests are tied to PostgreSQL or MariaDB.
 */
#include "ado/command.h"
#include "ado/forward_cursor.h"
#include "ado/recordset.h"
#include "automation/vb_date.h"
#include "automation/vb_text.h"
#include "connection_sources.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using ado::testing::Source;
using automation::Variant;

// GetParam() tells a test which source it runs against; the tests branch on it where the SQL
// dialects differ, as in quoting or timestamp types.
class CommandTest : public ::testing::TestWithParam<Source> {};

// One insert command runs twice, first with a list of values and then with values set on its
// parameters, and a second command reads both rows back.
TEST_P(CommandTest, ParametersInsertAndSelectTypedValues) {
    ADO_REQUIRE_DATABASE(db, GetParam());
    auto connection = db.connect();
    connection->execute(
        "CREATE TABLE item (id INTEGER PRIMARY KEY, label VARCHAR(50), price NUMERIC(10,2), "
        "seen TIMESTAMP, flag INTEGER)");
    auto insert = ado::Command::create();
    insert->setActiveConnection(connection);
    insert->setCommandText("INSERT INTO item (id, label, price, seen, flag) VALUES (?, ?, ?, ?, ?)");
    auto& parameters = insert->parameters();
    parameters.append(insert->createParameter("id", ado::adInteger));
    parameters.append(insert->createParameter("label", ado::adVarWChar, ado::adParamInput, 50));
    parameters.append(insert->createParameter("price", ado::adNumeric));
    parameters.append(insert->createParameter("seen", ado::adDBTimeStamp));
    parameters.append(insert->createParameter("flag", ado::adInteger));
    const double seen = automation::dateFromParts({2024, 2, 29, 13, 45, 7});
    std::int64_t affected = 0;
    // The list fills the markers by position, in the order the parameters were appended. The label
    // holds a quote and a semicolon, which would break the statement if the value were spliced
    // into its text. The empty Variant for flag is stored as NULL, as the read below checks.
    insert->execute(&affected, {Variant(std::int32_t{1}), Variant("O'Brien; DROP TABLE item"),
                                Variant(*automation::Decimal::parse("12.50")), Variant::date(seen), Variant()});
    EXPECT_EQ(affected, 1);
    // This run passes no list, so the values come from the parameter objects, found by name.
    // Neither seen nor flag is set again here, and row 2 is not checked for them.
    parameters["id"].setValue(Variant(std::int32_t{2}));
    parameters["label"].setValue(Variant("zwei \xc3\xbc"));
    parameters["price"].setValue(Variant::null());
    insert->execute(&affected);
    EXPECT_EQ(affected, 1);

    auto select = ado::Command::create();
    select->setActiveConnection(connection);
    select->setCommandText("SELECT id, label, price, seen, flag FROM item WHERE id >= ? ORDER BY id");
    // No parameter was appended to this command: the one value in the list serves the one marker.
    // The null pointer means that no affected count is wanted.
    auto rows = select->execute(nullptr, {Variant(std::int32_t{1})});
    ASSERT_EQ(rows->recordCount(), 2);
    EXPECT_EQ(rows->fields()["label"].value().toString(), "O'Brien; DROP TABLE item");
    EXPECT_DOUBLE_EQ(rows->fields()["price"].value().toDouble(), 12.5);
    EXPECT_DOUBLE_EQ(rows->fields()["seen"].value().toDate(), seen);
    EXPECT_TRUE(rows->fields()["flag"].value().isNull());
    rows->moveNext();
    EXPECT_EQ(rows->fields()["label"].value().toString(), "zwei \xc3\xbc");
    EXPECT_TRUE(rows->fields()["price"].value().isNull());
}

TEST_P(CommandTest, TableCommandSelectsTheWholeTable) {
    ADO_REQUIRE_DATABASE(db, GetParam());
    auto connection = db.connect();
    // The space makes the name usable in SQL only when quoted, and MariaDB by default quotes names
    // with backticks where the other sources take double quotes.
    const std::string quoted = GetParam() == Source::MariaDb ? "`odd name`" : "\"odd name\"";
    connection->execute("CREATE TABLE " + quoted + " (v INTEGER)");
    connection->execute("INSERT INTO " + quoted + " (v) VALUES (7)");
    ado::Command command;
    command.setActiveConnection(connection);
    // Given bare, so the command has to add the quotes itself; SELECT from odd name without them
    // would not find the table.
    command.setCommandText("odd name");
    command.setCommandType(ado::adCmdTable);
    EXPECT_EQ(command.execute()->fields()["v"].value().toInt32(), 7);
    command.setCommandText(quoted);  // quoted by the caller: taken as written
    EXPECT_EQ(command.execute()->fields()["v"].value().toInt32(), 7);
    if (GetParam() == Source::Postgres) {
        // A qualified name is quoted part by part: with a schema s, the table is s."odd name".
        // Quotes around the whole text would name a single table called "s.odd name", which does
        // not exist.
        command.setCommandText(connection->execute("SELECT current_schema()")->fields()[0].value().toString() +
                               ".odd name");
        EXPECT_EQ(command.execute()->fields()["v"].value().toInt32(), 7);
    }
}

TEST_P(CommandTest, TooFewParameterValuesFailWithTheProvidersMessage) {
    ADO_REQUIRE_DATABASE(db, GetParam());
    auto connection = db.connect();
    connection->execute("CREATE TABLE p (a INTEGER, b INTEGER)");
    ado::Command command;
    command.setActiveConnection(connection);
    command.setCommandText("INSERT INTO p (a, b) VALUES (?, ?)");
    // Two markers get one value. The failure must surface as an exception and also stay in the
    // connection's error list, where callers look for the provider's message.
    EXPECT_THROW(command.execute(nullptr, {Variant(std::int32_t{1})}), automation::EngineError);
    EXPECT_GE(connection->errors().count(), 1u);
    // The connection still answers after the failure, and no row with a missing b was written.
    EXPECT_EQ(connection->execute("SELECT COUNT(*) AS n FROM p")->fields()[0].value().toInt32(), 0);
}

// The engine's keyed updates send every value that is not long as text (adBSTR) and leave
// the conversion to the database.
TEST_P(CommandTest, TextParametersReachNumberAndDateColumns) {
    ADO_REQUIRE_DATABASE(db, GetParam());
    auto connection = db.connect();
    connection->execute("CREATE TABLE k (id INTEGER, qty NUMERIC(8,2), due DATE)");
    // The due column starts as NULL and qty as 1, so the values checked at the end can come only
    // from the update.
    connection->execute("INSERT INTO k (id, qty) VALUES (5, 1)");
    ado::Command update;
    update.setActiveConnection(connection);
    update.setCommandText("UPDATE k SET qty=?, due=? WHERE id=?");
    // The order follows the markers in the statement, the two SET values first and the key last,
    // because values are matched by position.
    for (const char* name : {"qty", "due", "id"})
        update.parameters().append(update.createParameter(name, ado::adBSTR, ado::adParamInput, 20));
    std::int64_t affected = 0;
    update.execute(&affected, {Variant(Variant(*automation::Decimal::parse("7.25"))), Variant("2024-05-06"),
                               Variant(std::int32_t{5})});
    EXPECT_EQ(affected, 1);
    auto rows = connection->execute("SELECT qty, due FROM k");
    EXPECT_DOUBLE_EQ(rows->fields()["qty"].value().toDouble(), 7.25);
    // Compared as ISO text, which checks the calendar day rather than a raw date number.
    EXPECT_EQ(automation::isoDateText(rows->fields()["due"].value().toDate()), "2024-05-06");
}

// A timestamp with a fraction of a second keeps it through a parameter's write, a read (into
// a recordset and through a forward cursor) and the write back of the value read in arrays;
// whole seconds stay whole.
TEST_P(CommandTest, TimestampsKeepTheirFractionsThroughReadsAndWrites) {
    ADO_REQUIRE_DATABASE(db, GetParam());
    auto connection = db.connect();
    // MariaDB's DATETIME without a precision drops fractions, so six digits are asked for. Its
    // TIMESTAMP type would not do either, as it cannot hold the 1850 value below.
    const std::string type = GetParam() == Source::MariaDb ? "DATETIME(6)" : "TIMESTAMP";
    connection->execute("CREATE TABLE moment (id INTEGER PRIMARY KEY, at " + type + ")");
    // The second argument counts microseconds: 500000 is half a second and 1000 is one
    // millisecond. The edge cases are 23:59:59.999999, where rounding up would move to the next
    // day, and 1850, which lies before day zero of VB dates (30 December 1899) and so is a
    // negative number.
    const std::vector<double> written = {
        automation::dateFromParts({2024, 2, 29, 13, 45, 7}, 123456),
        automation::dateFromParts({2026, 12, 15, 23, 59, 59}, 999999),
        automation::dateFromParts({2024, 2, 29, 13, 45, 7}, 500000),
        automation::dateFromParts({2024, 2, 29, 13, 45, 7}, 1000),
        automation::dateFromParts({1850, 6, 1, 6, 0, 0}, 250000),
        automation::dateFromParts({2024, 2, 29, 13, 45, 7}),
    };
    auto insert = ado::Command::create();
    insert->setActiveConnection(connection);
    insert->setCommandText("INSERT INTO moment (id, at) VALUES (?, ?)");
    insert->parameters().append(insert->createParameter("id", ado::adInteger));
    insert->parameters().append(insert->createParameter("at", ado::adDBTimeStamp));
    for (std::size_t i = 0; i < written.size(); ++i)
        insert->execute(nullptr, {Variant(static_cast<std::int32_t>(i + 1)), Variant::date(written[i])});

    // Reads the ids from the given one up to 99 above it, so readBack(1) sees the first batch (1
    // to 6) and readBack(101) the rows written back later (101 to 106). It reads the same query
    // twice, by recordset and by forward cursor, and returns the recordset's dates.
    const auto readBack = [&](int from) {
        const std::string query = "SELECT at FROM moment WHERE id >= " + std::to_string(from) + " AND id < " +
                                  std::to_string(from + 100) + " ORDER BY id";
        std::vector<double> dates;
        for (auto rows = connection->execute(query); !rows->eof(); rows->moveNext())
            dates.push_back(rows->fields()[0].value().toDate());
        // The recordset starts on its first row, but the cursor needs moveNext before the first
        // read, hence the different loop shapes.
        auto cursor = connection->openForwardCursor(query);
        std::vector<double> streamed;
        while (cursor->moveNext()) streamed.push_back(cursor->values()[0].toDate());
        EXPECT_EQ(streamed, dates) << "a forward cursor reads what a recordset reads";
        return dates;
    };
    const std::vector<double> read = readBack(1);
    // Stops the test on a wrong count, since the loop below indexes both vectors together.
    ASSERT_EQ(read.size(), written.size());
    for (std::size_t i = 0; i < written.size(); ++i)
        EXPECT_EQ(automation::preciseDateTimeText(read[i]), automation::preciseDateTimeText(written[i])) << "row " << i;

    // SQLite keeps texts: one form through the desktop provider and through the ODBC driver (a
    // fraction of three digits for whole milliseconds, else six; none for whole seconds).
    const std::vector<std::string> oneForm = {"2024-02-29 13:45:07.123456", "2026-12-15 23:59:59.999999",
                                              "2024-02-29 13:45:07.500",    "2024-02-29 13:45:07.001",
                                              "1850-06-01 06:00:00.250",    "2024-02-29 13:45:07"};
    // Just the two SQLite sources have an entry; for PostgreSQL and MariaDB the lookup below finds
    // nothing and the check of stored text is skipped.
    const std::map<Source, std::vector<std::string>> stored = {{Source::Desktop, oneForm},
                                                               {Source::OdbcSqlite, oneForm}};
    if (const auto texts = stored.find(GetParam()); texts != stored.end()) {
        std::vector<std::string> held;
        // Joining an empty text makes the column an expression without a declared type, so the
        // stored characters come back as text and not as a converted timestamp.
        for (auto rows = connection->execute("SELECT at || '' FROM moment ORDER BY id"); !rows->eof(); rows->moveNext())
            held.push_back(rows->fields()[0].value().toString());
        EXPECT_EQ(held, texts->second);
    }

    std::size_t next = 0;
    // The same insert command is reused, now fed by a callback that fills one row per call and
    // returns false when the values run out. It writes the dates as read, not the original ones,
    // under ids 101 to 106, so they cannot collide with the first batch.
    insert->executeForEachRow([&](std::vector<Variant>& values) {
        if (next == read.size()) return false;
        values = {Variant(static_cast<std::int32_t>(101 + next)), Variant::date(read[next])};
        ++next;
        return true;
    });
    // Exact equality of the doubles: once a date has been read, writing it back and reading it
    // again must not shift it by even the last bit.
    EXPECT_EQ(readBack(101), read);
}

// Each CommandTest case runs once per listed source, with the source's name as the suffix of the
// test's name.
INSTANTIATE_TEST_SUITE_P(Sources, CommandTest,
                         ::testing::Values(Source::Desktop, Source::OdbcSqlite, Source::Postgres, Source::MariaDb),
                         [](const auto& info) { return ado::testing::sourceName(info.param); });

class PostgresProcedureTest : public ::testing::Test {};

// The stored procedure's command on the connection, with its parameters from the provider.
void prepareProcedure(ado::Command& command, std::shared_ptr<ado::Connection> connection, const std::string& name) {
    // Connection, text and type must be set before refresh, which looks up the routine they name.
    // The helper may be called again on the same command: refresh replaces the earlier routine's
    // parameters.
    command.setActiveConnection(std::move(connection));
    command.setCommandText(name);
    command.setCommandType(ado::adCmdStoredProc);
    command.parameters().refresh();
}

TEST_F(PostgresProcedureTest, FunctionWithInOutAndInOutParametersRunsThroughACommand) {
    ADO_REQUIRE_DATABASE(db, Source::Postgres);
    auto connection = db.connect();
    // With factor 21 and total 100, doubled becomes 21 * 2 = 42 and total becomes 100 + 21 = 121.
    connection->execute(
        "CREATE FUNCTION scale_it(IN factor integer, OUT doubled integer, INOUT total integer) "
        "LANGUAGE plpgsql AS $$ BEGIN doubled := factor * 2; total := total + factor; END $$");
    ado::Command command;
    command.setActiveConnection(connection);
    command.setCommandText(db.schema().toString() + ".scale_it");
    command.setCommandType(ado::adCmdStoredProc);
    command.parameters().refresh();
    auto& parameters = command.parameters();
    ASSERT_EQ(parameters.count(), 3u);
    EXPECT_EQ(parameters[0].name(), "factor");
    EXPECT_EQ(parameters[0].direction(), ado::adParamInput);
    EXPECT_EQ(parameters[1].direction(), ado::adParamOutput);
    EXPECT_EQ(parameters[2].direction(), ado::adParamInputOutput);
    EXPECT_EQ(parameters[0].type(), ado::adInteger);
    // Output parameters take a marker too, so there are three. The results come back through the
    // OUT and INOUT parameters, and therefore no return-value marker stands before the call.
    EXPECT_EQ(command.statementText(), "{call " + db.schema().toString() + ".scale_it(?, ?, ?)}");

    parameters["factor"].setValue(Variant("21"));  // text, as the parameter dialog sends it
    // An input/output parameter needs its value before the call; doubled is output alone and is
    // left unset.
    parameters["total"].setValue(Variant("100"));
    command.execute();
    EXPECT_EQ(parameters["doubled"].value().toInt32(), 42);
    EXPECT_EQ(parameters["total"].value().toInt32(), 121);
}

// A procedure's name that would end itself in the call escape: written quoted, it is called
// under its own name; given bare, its parts are quoted and no part of it runs as statement text.
// psqlODBC's catalogue lists no parameter of a function named so (not even by a pattern): the
// call has no return-value marker, and the driver's SELECT of the function gives the value as
// a row.
TEST_F(PostgresProcedureTest, ANameThatWouldEndItselfIsCalledAsOneName) {
    ADO_REQUIRE_DATABASE(db, Source::Postgres);
    auto connection = db.connect();
    const std::string schema = db.schema().toString();
    // The name contains dots, semicolons and a DROP of the canary table, so any part of it that
    // ran as a statement would leave a trace.
    const std::string odd = "h8f() ; drop table " + schema + ".canary; select * from " + schema + ".h8f";
    connection->execute("CREATE TABLE canary (x integer)");
    connection->execute("CREATE FUNCTION h8f() RETURNS integer LANGUAGE sql AS 'SELECT 1'");
    // Returns 7 where the plain h8f returns 1, so the result tells which of the two functions was
    // called.
    connection->execute("CREATE FUNCTION \"" + odd + "\"() RETURNS integer LANGUAGE sql AS 'SELECT 7'");
    ado::Command command;
    prepareProcedure(command, connection, "\"" + schema + "\".\"" + odd + "\"");
    EXPECT_EQ(command.statementText(), "{call \"" + schema + "\".\"" + odd + "\"()}");
    EXPECT_EQ(command.execute()->fields()[0].value().toInt32(), 7);

    ado::Command bare;
    bare.setActiveConnection(connection);
    bare.setCommandText(schema + "." + odd);
    bare.setCommandType(ado::adCmdStoredProc);
    // Bare text is split at its dots. With a schema s the parts are: s, then "h8f() ; drop table
    // s", then "canary; select * from s", then h8f. The middle two are not plain identifiers and
    // get quotes, while the outer two stay as written.
    EXPECT_EQ(bare.statementText(), "{call " + schema + ".\"h8f() ; drop table " + schema +
                                        "\".\"canary; select * from " + schema + "\".h8f()}");
    // The four-part name matches no function, so the call fails; the canary table must still
    // answer afterwards, which shows that the DROP inside the name did not run.
    EXPECT_ANY_THROW(bare.execute());
    EXPECT_NO_THROW(connection->execute("SELECT COUNT(*) FROM canary"));
}

TEST_F(PostgresProcedureTest, FunctionResultComesBackAsTheReturnValue) {
    ADO_REQUIRE_DATABASE(db, Source::Postgres);
    auto connection = db.connect();
    connection->execute("CREATE FUNCTION plus(a integer, b integer) RETURNS integer LANGUAGE sql AS 'SELECT a + b'");
    // the same name elsewhere, with other parameters, must not mix in
    connection->execute("CREATE OR REPLACE FUNCTION public.plus(x text) RETURNS text LANGUAGE sql AS 'SELECT x'");
    ado::Command command;
    command.setActiveConnection(connection);
    command.setCommandText("plus");  // unqualified: found in the search path's schema
    command.setCommandType(ado::adCmdStoredProc);
    command.parameters().refresh();
    auto& parameters = command.parameters();
    // The return value comes first, then a and b. Parameters of public.plus mixed in would raise
    // the count.
    ASSERT_EQ(parameters.count(), 3u);
    EXPECT_EQ(parameters[0].direction(), ado::adParamReturnValue);
    EXPECT_EQ(command.statementText(), "{? = call plus(?, ?)}");
    parameters["a"].setValue(Variant(std::int32_t{2}));
    parameters["b"].setValue(Variant(std::int32_t{40}));
    command.execute();
    // The function was created in public and is removed by name here, ahead of the last check.
    connection->execute("DROP FUNCTION public.plus(text)");
    EXPECT_EQ(parameters[0].value().toInt32(), 42);
}

// The name is looked up as PostgreSQL reads it in the call: bare parts in any case reach the
// folded names, a quoted part only its own spelling, in a schema of plain or mixed-case name.
TEST_F(PostgresProcedureTest, ProcedureNamesAreLookedUpAsTheServerFoldsThem) {
    ADO_REQUIRE_DATABASE(db, Source::Postgres);
    auto connection = db.connect();
    const std::string schema = db.schema().toString();
    // A second schema whose name keeps its capital S only inside quotes; written bare, it folds to
    // lower case and names another schema.
    const std::string mixed = "\"" + schema + "_Sales\"";
    // The three functions differ in their number of parameters, so the count alone shows which was
    // found: with the return value, tally gives 2, "Tally" in the test's schema 4, and "Tally" in
    // the mixed-case schema 3.
    connection->execute("CREATE FUNCTION tally(n integer) RETURNS integer LANGUAGE sql AS 'SELECT n'");
    connection->execute(
        "CREATE FUNCTION \"Tally\"(a integer, b integer, c integer) RETURNS integer LANGUAGE sql "
        "AS 'SELECT a + b + c'");
    connection->execute("CREATE SCHEMA " + mixed);
    connection->execute("CREATE FUNCTION " + mixed +
                        ".\"Tally\"(a integer, b integer) RETURNS integer "
                        "LANGUAGE sql AS 'SELECT a * b'");
    const std::string upperSchema = automation::UCase(schema);
    // Each spelling is paired with the count expected from refresh; 0 means that nothing was
    // found. For example, bare TALLY folds to tally, which the mixed-case schema does not have,
    // and the bare schema name with _Sales folds to a schema that does not exist.
    const std::pair<std::string, std::size_t> cases[] = {
        {upperSchema + ".TALLY", 2},
        {"Tally", 2},
        {upperSchema + ".\"Tally\"", 4},
        {"\"" + schema + "\".tAlLy", 2},
        {"\"Tally\"", 4},
        {mixed + ".\"Tally\"", 3},
        {mixed + ".TALLY", 0},
        {schema + "_Sales.\"Tally\"", 0},
    };
    for (const auto& [written, count] : cases) {
        ado::Command command;
        prepareProcedure(command, connection, written);
        EXPECT_EQ(command.parameters().count(), count) << written;
    }
    ado::Command command;
    // Finding the parameters is not enough, the call must also reach the same function: here 14 +
    // 14 + 14 = 42, and further down 6 * 6 = 36 from the one that multiplies.
    prepareProcedure(command, connection, upperSchema + ".\"Tally\"");
    for (const char* name : {"a", "b", "c"}) command.parameters()[name].setValue(Variant("14"));
    command.execute();
    EXPECT_EQ(command.parameters()[0].value().toInt32(), 42);
    prepareProcedure(command, connection, mixed + ".\"Tally\"");
    for (const char* name : {"a", "b"}) command.parameters()[name].setValue(Variant("6"));
    command.execute();
    // CASCADE is needed because the schema still holds its function. The result is already in the
    // parameter object, so it can be checked after the drop.
    connection->execute("DROP SCHEMA " + mixed + " CASCADE");
    EXPECT_EQ(command.parameters()[0].value().toInt32(), 36);
}

TEST_F(PostgresProcedureTest, ProcedureWithoutParametersRefreshesToNone) {
    ADO_REQUIRE_DATABASE(db, Source::Postgres);
    auto connection = db.connect();
    connection->execute("CREATE PROCEDURE touch() LANGUAGE sql AS 'SELECT 1'");
    ado::Command command;
    // A leftover parameter that refresh must remove: the count of 0 below shows that refresh
    // replaces the list even when the routine has no parameters.
    command.parameters().append(command.createParameter("stale"));
    prepareProcedure(command, connection, db.schema().toString() + ".touch");
    EXPECT_EQ(command.parameters().count(), 0u);
    command.execute();
}

// psqlODBC's call escape selects from the routine, which PostgreSQL refuses for a procedure:
// the command runs it with CALL, and its input/output parameter comes back.
TEST_F(PostgresProcedureTest, ProcedureWithAnInOutParameterRunsThroughCall) {
    ADO_REQUIRE_DATABASE(db, Source::Postgres);
    auto connection = db.connect();
    connection->execute(
        "CREATE PROCEDURE bump(IN step integer, INOUT n integer) LANGUAGE plpgsql AS "
        "$$ BEGIN n := n + step; END $$");
    ado::Command command;
    prepareProcedure(command, connection, db.schema().toString() + ".bump");
    // Two, not three: unlike a function, a procedure brings no return-value parameter.
    ASSERT_EQ(command.parameters().count(), 2u);
    command.parameters()["step"].setValue(Variant("2"));
    command.parameters()["n"].setValue(Variant("40"));
    command.execute();
    EXPECT_EQ(command.parameters()["n"].value().toInt32(), 42);
    // an error of the procedure itself stays that error
    connection->execute(
        "CREATE PROCEDURE fail_now() LANGUAGE plpgsql AS $$ BEGIN RAISE EXCEPTION 'refused here'; END $$");
    // The same command is pointed at another procedure, so the two parameters of bump must be gone
    // before the call.
    prepareProcedure(command, connection, db.schema().toString() + ".fail_now");
    EXPECT_THROW(command.execute(), automation::EngineError);
    // The first error record must carry the text raised inside the procedure; an error from
    // another attempt at calling it would hide the cause.
    EXPECT_NE(connection->errors().item(0).description.find("refused here"), std::string::npos);
}

TEST_F(PostgresProcedureTest, ProcedureSchemaRowsetsListTheFunctionAndItsParameters) {
    ADO_REQUIRE_DATABASE(db, Source::Postgres);
    auto connection = db.connect();
    connection->execute("CREATE FUNCTION add_one(IN v integer, OUT w integer) LANGUAGE sql AS 'SELECT v + 1'");
    // The restrictions go by position: catalog, schema, then routine name. They keep routines of
    // the same name in other schemas out of the rowset.
    auto procedures = connection->openSchema(ado::adSchemaProcedures, {db.catalog(), db.schema(), Variant("add_one")});
    ASSERT_EQ(procedures->recordCount(), 1);
    EXPECT_EQ(procedures->fields()["PROCEDURE_NAME"].value().toString(), "add_one");
    auto parameters =
        connection->openSchema(ado::adSchemaProcedureParameters, {db.catalog(), db.schema(), Variant("add_one")});
    ASSERT_EQ(parameters->recordCount(), 2);
    // Sorting by position fixes which row is v and which is w, and moveFirst then puts the
    // recordset on the first row in that order.
    parameters->setSort("ORDINAL_POSITION");
    parameters->moveFirst();
    EXPECT_EQ(parameters->fields()["PARAMETER_NAME"].value().toString(), "v");
    EXPECT_EQ(parameters->fields()["PARAMETER_TYPE"].value().toInt32(), ado::DBPARAMTYPE_INPUT);
    EXPECT_EQ(parameters->fields()["DATA_TYPE"].value().toInt32(), ado::adInteger);
    parameters->moveNext();
    EXPECT_EQ(parameters->fields()["PARAMETER_TYPE"].value().toInt32(), ado::DBPARAMTYPE_OUTPUT);
}

// MariaDB's driver writes output parameters as text whatever C type is bound; numbers still
// arrive as numbers.
TEST(MariaDbProcedureTest, OutputParametersArriveAsNumbers) {
    ADO_REQUIRE_DATABASE(db, Source::MariaDb);
    auto connection = db.connect();
    // DIV drops the fraction, so -12345 gives whole = -6172 while exact is -6172.5. An odd,
    // negative input keeps the two results apart and tests the sign as well.
    connection->execute(
        "CREATE PROCEDURE halve(IN v integer, OUT whole integer, OUT exact double, INOUT total bigint) "
        "BEGIN SET whole = v DIV 2; SET exact = v / 2; SET total = total + v; END");
    ado::Command command;
    prepareProcedure(command, connection, "halve");
    auto& parameters = command.parameters();
    ASSERT_EQ(parameters.count(), 4u);
    EXPECT_EQ(parameters[1].direction(), ado::adParamOutput);
    parameters["v"].setValue(Variant("-12345"));
    // Too large for 32 bits, so the parameter must travel as a 64-bit number both ways: 9000000000
    // - 12345 = 8999987655.
    parameters["total"].setValue(Variant("9000000000"));
    command.execute();
    EXPECT_EQ(parameters["whole"].value().toInt64(), -6172);
    EXPECT_DOUBLE_EQ(parameters["exact"].value().toDouble(), -6172.5);
    EXPECT_EQ(parameters["total"].value().toInt64(), 8999987655);
}

// MariaDB reaches a routine by its name in any case, quoted or not, and keeps it as created:
// each spelling finds the parameters of the one procedure, qualified by its database too.
TEST(MariaDbProcedureTest, ProcedureNamesAreFoundInAnyCase) {
    ADO_REQUIRE_DATABASE(db, Source::MariaDb);
    auto connection = db.connect();
    connection->execute(
        "CREATE PROCEDURE Scale_It(IN factor integer, OUT doubled integer) "
        "BEGIN SET doubled = factor * 2; END");
    // A second routine in the same database; if the lookup did not filter by name, its parameter
    // would be counted with the two of Scale_It.
    connection->execute("CREATE PROCEDURE Other_One(IN x integer) BEGIN SELECT x; END");
    const std::string database = db.catalog().toString();
    // Covers lower, upper and mixed case, bare and in backticks, and the database as a qualifier
    // in both forms.
    const std::vector<std::string> spellings{
        "scale_it", "SCALE_IT", "`Scale_It`", "`scale_IT`", database + ".SCALE_it", "`" + database + "`.`Scale_It`"};
    for (const std::string& written : spellings) {
        ado::Command command;
        prepareProcedure(command, connection, written);
        // Stops at the first spelling that finds no parameters, since the lines below access them
        // by name.
        ASSERT_EQ(command.parameters().count(), 2u) << written;
        command.parameters()["factor"].setValue(Variant("21"));
        command.execute();
        EXPECT_EQ(command.parameters()["doubled"].value().toInt32(), 42) << written;
    }
}

}  // namespace
