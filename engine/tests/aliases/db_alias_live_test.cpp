// Aliases of every kind this machine has, on the real components: a SQLite file as a Jet
// alias (the desktop-database provider and the SQLite3 ODBC driver), the PostgreSQL and
// MariaDB data sources of the test services, a folder of text files; values read whole on
// both roads; and sources that cannot be reached.
#include "alias_test_support.h"
#include "aliases/db_alias.h"
#include "aliases/vumo_link.h"
#include "facade/alias_lifetime.h"

#include "automation/engine_error.h"
#include "automation/vb_text.h"
#include "vumo/vumo.h"
#include "zelk/engine_errors.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

using namespace zelk;
using namespace zelk::test_support;
using automation::Variant;

// The set-up runs before each test, so none of them starts with the native library's temporary
// files of the one before.
class DbAliasLive : public ::testing::Test {
protected:
    void SetUp() override { useFreshNativeTempDir(); }
};

// Runs a query on the native road: prepare, execute, close, then turn the rows into texts. The
// statement is closed on success and on failure alike, so a caller can go on using the link after
// a refused query.
std::vector<std::vector<std::optional<std::string>>> nativeRows(VumoLink& link, const std::string& query) {
    const std::int16_t statement = link.PrepareQuery(query);
    std::int32_t rows = 1;
    std::shared_ptr<automation::Collection> results;
    try {
        results = link.ExecuteQuery(statement, rows);
    } catch (...) {
        // A refused result is closed too: an open one holds the server's cursor.
        link.CloseQuery(statement);
        // Rethrown unchanged, so that the tests can still catch it as an EngineError and check its
        // text.
        throw;
    }
    link.CloseQuery(statement);
    // The rows are read after the statement was closed, so the recordset must own them. The
    // collection counts from 1, and its first item is the recordset.
    return rowTexts(*results->item(1).object<ado::Recordset>());
}

// The ADO counterpart of nativeRows, giving the same shape of rows so that both roads can be
// compared with one expected value.
std::vector<std::vector<std::optional<std::string>>> adoRows(ado::Connection& connection, const std::string& query) {
    return rowTexts(*connection.execute(query));
}

using Rows = std::vector<std::vector<std::optional<std::string>>>;

// The slot that the next connection of the native library gets: a failed connection must
// leave the slot it took free again.
std::int32_t nextFreeSlot() {
    // A new SQLite file can be opened without any server, so the probe does not depend on the
    // source under test.
    const std::string file = freshSqliteFile();
    const std::int32_t slot = OpenDatabase(file.c_str());
    // Closed at once, so the probe itself takes no slot. Called before and after a failed attempt,
    // it gives the same number only if the attempt gave its slot back.
    CloseDatabase(slot);
    return slot;
}

TEST_F(DbAliasLive, ASqliteFileIsAJetAliasWhoseTwoRoadsSeeTheSameRows) {
    const std::string file = freshSqliteFile(
        {"create table t (id integer primary key, name varchar(20))", "insert into t values (1, 'K\xC3\xB6ln')"});
    auto alias = fileAlias(file);
    EXPECT_EQ(alias->DbType(), "Access");
    EXPECT_EQ(alias->ChannelType(), kChannelJet);
    auto connection = alias->GetConnection();
    ASSERT_EQ(connection->state(), ado::adStateOpen);
    EXPECT_EQ(alias->DbmsName(), "ACCESS");
    // The literal rules agree with the reported name "ACCESS", although the file behind the alias
    // is a SQLite one.
    EXPECT_EQ(AliasLiteralRules(*alias).kind, sqltext::DbmsKind::Access);
    EXPECT_FALSE(AliasLiteralRules(*alias).backslashEscapes);
    auto link = alias->NativeLink();
    ASSERT_TRUE(link->IsConnected());

    // Each road writes one row and then both read all three. This works only if each insert is
    // committed at once: an open transaction on one connection would lock the file against the
    // other's write and hide its row.
    connection->execute("insert into t values (2, 'through ADO')");
    link->ExecDirect("insert into t values (3, 'native')");
    const Rows expected{{"1", "K\xC3\xB6ln"}, {"2", "through ADO"}, {"3", "native"}};
    EXPECT_EQ(adoRows(*connection, "select id, name from t order by id"), expected);
    EXPECT_EQ(nativeRows(*link, "select id, name from t order by id"), expected);

    // The slot number has to be fetched now, since the link is gone after the next line.
    const std::int32_t slot = link->Handle();
    // The two roads are closed separately; closing one leaves the other for its own call.
    alias->CloseNativeLink();
    alias->CloseAdoConnection();
    EXPECT_FALSE(alias->HasNativeLink());
    EXPECT_FALSE(alias->IsOpened());
    EXPECT_EQ(nextFreeSlot(), slot) << "the link's connection slot is free again";
}

TEST_F(DbAliasLive, ServerAliasesLearnTheirSourceFromBothRoads) {
    struct Case {
        tarnwick::testing::Server server;
        std::string dbms;  // as the ADO connection reports it (upper case)
        std::string quote;
        sqltext::DbmsKind kind;
        bool backslashEscapes;  // the servers' default sql_mode
    } cases[] = {{Server::Postgres, "POSTGRESQL", "\"", sqltext::DbmsKind::PostgreSql, false},
                 {Server::MariaDb, "MARIADB", "`", sqltext::DbmsKind::MariaDb, true}};
    for (const auto& c : cases) {
        TARNWICK_REQUIRE_SOURCE(source, c.server);
        auto alias = dsnAlias(source);
        // Both servers are plain "ODBC" by their driver; which server it is becomes known only
        // from the open connection, through DbmsName.
        EXPECT_EQ(alias->DbType(), "ODBC");
        EXPECT_EQ(alias->ChannelType(), kChannelOdbc);
        alias->OpenConnection();
        EXPECT_EQ(alias->DbmsName(), c.dbms);
        EXPECT_EQ(alias->DataSourceName(), source.name);
        EXPECT_FALSE(alias->DriverName().empty());
        EXPECT_EQ(alias->DefaultDatabase(), "tarnwick");
        std::string property = "IDENTIFIER_QUOTE_CHAR";
        EXPECT_EQ(alias->GetDbProperty(property), c.quote);
        // The test has not asked for the native link by name, so it was opened along the way by
        // the calls above.
        EXPECT_TRUE(alias->HasNativeLink());
        property = "DATABASE_NAME";
        EXPECT_EQ(alias->GetDbProperty(property), "tarnwick");
        property = "DBMS Name";
        // Compared in upper case, because this property may spell the name differently from
        // DbmsName.
        EXPECT_EQ(automation::UCase(alias->GetDbProperty(property)), c.dbms);
        property = "No Such Property";
        // An unknown property gives an empty text and no error, so a caller cannot tell it from a
        // property that is empty.
        EXPECT_EQ(alias->GetDbProperty(property), "");
        const sqltext::LiteralRules rules = AliasLiteralRules(*alias);
        EXPECT_EQ(rules.kind, c.kind);
        // This decides how a text literal is written: where backslash escapes, a single one in a
        // value has to be doubled.
        EXPECT_EQ(rules.backslashEscapes, c.backslashEscapes);
        if (c.server == Server::MariaDb) {
            // Longer than the usual keyword buffer, and read whole.
            const std::string keywords = alias->GetDbKeywords();
            EXPECT_GT(keywords.size(), 999u);
            // The commas on both sides show that the keyword stands whole in the list and was not
            // cut off at its end.
            EXPECT_NE(keywords.find(",ZEROFILL,"), std::string::npos) << keywords;
        }
        CloseAliasConnections(*alias);
        EXPECT_FALSE(alias->HasNativeLink());
        EXPECT_FALSE(alias->HasAdoConnection());
    }
}

// Each value of a row read through an alias whole: every column through the ADO connection;
// through the native link the columns the drivers report as short, long ones refused with
// the library's message (the drivers' defaults: PostgreSQL text and bytea, MariaDB TEXT and
// BLOB and SQLite TEXT are long).
TEST_F(DbAliasLive, ValuesComeBackWholeOnBothRoads) {
    // The table lives on a server that other runs may use at the same time, so its name has to be
    // unique.
    const std::string whole = uniqueName("whole");
    // The two-byte character and the "nd" after 100,000 plain ones show that the end arrived and
    // that the character was not split between two reads.
    const std::string longText = std::string(100000, 'x') + "\xC3\xA9nd";
    std::string bytes;
    // 70,000 hex digits stand for 35,000 bytes. The same text serves in the insert statement and
    // as the expected value, since binary columns are read back as upper-case hex.
    for (int i = 0; i < 70000; ++i) bytes += "0123456789ABCDEF"[i % 16];
    struct Case {
        Server server;
        std::vector<std::string> setUp;
        std::string longColumns;   // read through ADO only
        std::string shortColumns;  // read through both roads
        Rows adoLong;
        // The number 12345678901234.123456 has 20 digits, more than a double can hold, so it comes
        // back equal only if it never passes through one. The second row checks that null stays
        // null in each type.
        Rows shortValues;
        Rows adoShort;  // when the ADO road gives other texts (a GUID without braces)
    } cases[] = {
        {Server::Postgres,
         {"create table " + whole +
              " (id integer primary key, t text, b bytea, n numeric(20,6), ts timestamp, u uuid, v varchar(10))",
          "insert into " + whole + " values (1, '" + longText + "', '\\x" + bytes +
              "', 12345678901234.123456, '2024-02-29 13:14:15', 'a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11', 'K\xC3\xB6ln')",
          "insert into " + whole + " values (2, null, null, null, null, null, null)"},
         "id, t, b",
         "id, n, ts, u, v",
         {{"1", longText, bytes}, {"2", std::nullopt, std::nullopt}},
         {{"1", "12345678901234.123456", "2024-02-29 13:14:15", "{A0EEBC99-9C0B-4EF8-BB6D-6BB9BD380A11}",
           "K\xC3\xB6ln"},
          {"2", std::nullopt, std::nullopt, std::nullopt, std::nullopt}},
         {{"1", "12345678901234.123456", "2024-02-29 13:14:15", "A0EEBC99-9C0B-4EF8-BB6D-6BB9BD380A11", "K\xC3\xB6ln"},
          {"2", std::nullopt, std::nullopt, std::nullopt, std::nullopt}}},
        {Server::MariaDb,
         {"create table " + whole +
              " (id integer primary key, t mediumtext, b mediumblob, n decimal(20,6), ts datetime, v varchar(10))",
          "insert into " + whole + " values (1, '" + longText + "', x'" + bytes +
              "', 12345678901234.123456, '2024-02-29 13:14:15', 'K\xC3\xB6ln')",
          "insert into " + whole + " values (2, null, null, null, null, null)"},
         "id, t, b",
         "id, n, ts, v",
         {{"1", longText, bytes}, {"2", std::nullopt, std::nullopt}},
         {{"1", "12345678901234.123456", "2024-02-29 13:14:15", "K\xC3\xB6ln"},
          {"2", std::nullopt, std::nullopt, std::nullopt}},
         {}},
    };
    for (const auto& c : cases) {
        TARNWICK_REQUIRE_SOURCE(source, c.server);
        auto setUp = openConnection(source);
        // Clears a table of the same name left by a run that stopped before its own drop.
        runStatements(*setUp, {"drop table if exists " + whole});
        runStatements(*setUp, c.setUp);
        auto alias = dsnAlias(source);
        const std::string from = " from " + whole + " order by id";
        EXPECT_EQ(adoRows(*alias->GetConnection(), "select " + c.longColumns + from), c.adoLong);
        // An empty adoShort means that both roads give the same texts, as for MariaDB; for
        // PostgreSQL the GUID differs in its braces.
        EXPECT_EQ(adoRows(*alias->GetConnection(), "select " + c.shortColumns + from),
                  c.adoShort.empty() ? c.shortValues : c.adoShort);
        EXPECT_EQ(nativeRows(*alias->NativeLink(), "select " + c.shortColumns + from), c.shortValues);
        try {
            // One query mixes the short id with the long columns, and the whole query is refused:
            // no row comes back with the long values missing or cut.
            nativeRows(*alias->NativeLink(), "select " + c.longColumns + from);
            ADD_FAILURE() << "long columns were read through the native link";
        } catch (const automation::EngineError& error) {
            EXPECT_EQ(error.description(), "Do not include LongVarChar/LongVarBinary field in regular query.");
        }
        // The alias is still connected here, so the drop would wait for any lock its connections
        // held; nativeRows has closed its statements by now, the refused one too.
        runStatements(*setUp, {"drop table " + whole});
        CloseAliasConnections(*alias);
    }
}

TEST_F(DbAliasLive, SqliteValuesComeBackWholeOnBothRoads) {
    const std::string longText = std::string(100000, 'y');
    // SQLite does not enforce the size in varchar(10), so the long text can be stored in v as well
    // as in t.
    const std::string file = freshSqliteFile(
        {"create table t (id integer, t text, b blob, n numeric(12,2), d date, v varchar(10))",
         "insert into t values (1, '" + longText + "', x'00FF10', 1234567.89, '2024-02-29', '" + longText + "')",
         "insert into t values (2, null, null, null, null, null)"});
    auto alias = fileAlias(file);
    // The blob starts with a zero byte, so "00FF10" also shows that its bytes are not read as a
    // text ending at the first zero.
    EXPECT_EQ(adoRows(*alias->GetConnection(), "select id, t, b, n, d, v from t order by id"),
              (Rows{{"1", longText, "00FF10", "1234567.89", "2024-02-29", longText},
                    {"2", std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt}}));
    // A VARCHAR(10) that holds 100,000 characters is read whole, not cut to its size.
    EXPECT_EQ(nativeRows(*alias->NativeLink(), "select id, n, d, v from t order by id"),
              (Rows{{"1", "1234567.89", "2024-02-29", longText}, {"2", std::nullopt, std::nullopt, std::nullopt}}));
    CloseAliasConnections(*alias);
}

TEST_F(DbAliasLive, ATextFolderIsAFileAlias) {
    const std::string folder = tarnwick::testing::makeTempFolder("texts");
    std::ofstream(folder + "/orders.txt") << "id,item\r\n1,tea\r\n";
    // The Text driver takes the format and the heading line from this file. It does not match
    // "*.txt", so it must not appear among the tables.
    std::ofstream(folder + "/schema.ini") << "[orders.txt]\r\nFormat=CSVDelimited\r\nColNameHeader=True\r\n";
    auto alias = fileAlias(folder + "/*.txt");
    EXPECT_EQ(alias->database(), folder);
    EXPECT_EQ(alias->DbType(), "Text");
    EXPECT_EQ(alias->ChannelType(), kChannelFile);
    // The table is named after the file without its extension, and it is found although the
    // alias's connection is never open.
    EXPECT_EQ(itemTexts(*alias->GetTables()), std::vector<std::string>{"orders"});
    EXPECT_EQ(alias->GetConnection()->state(), ado::adStateClosed);
}

TEST_F(DbAliasLive, SourcesThatCannotBeReachedLeaveNothingOpen) {
    const std::string notADatabase = tarnwick::testing::makeTempFolder("bad") + "/notes.db";
    std::ofstream(notADatabase) << "This is a text file, not a database.\n";
    const std::string missingFile = tarnwick::testing::makeTempFolder("bad") + "/missing.db";
    struct Case {
        std::string what;
        // A function rather than a finished alias, so that the alias is made inside the loop,
        // after the free slot has been noted.
        std::function<std::shared_ptr<DbAlias>()> alias;
        std::string driverText;        // part of the driver's reason on the ADO road
        std::string nativeDriverText;  // and on the native road ("": any)
        bool nativeRefuses = true;
    };
    std::vector<Case> cases = {
        {"no such data source",
         [] {
             return CreateDbAlias({"x", "", "tarnwick_nosuch", "", ""});
         },
         "Data source name not found", "Data source name not found"},
        {"missing file", [&] { return fileAlias(missingFile); }, "Could not find file '" + missingFile + "'", ""},
        // The native library opens such a file and refuses its first statement.
        {"not a database", [&] { return fileAlias(notADatabase); }, "not a database", "", false},
    };
    // Without a server the case is left out on a developer's machine but counts as a failure in
    // CI. The lambda copies pg, because it is called after this block has ended and a reference
    // would dangle by then.
    if (auto pg = tarnwick::testing::dataSource(Server::Postgres))
        cases.push_back({"wrong password on PostgreSQL",
                         [pg] {
                             return CreateDbAlias({"x", "", pg->name, pg->user, "s3cret-wrong"});
                         },
                         "password authentication failed", "password authentication failed"});
    else if (tarnwick::testing::inCi())
        ADD_FAILURE() << "PostgreSQL test server is not running";
    if (auto maria = tarnwick::testing::dataSource(Server::MariaDb))
        cases.push_back({"wrong password on MariaDB",
                         [maria] {
                             return CreateDbAlias({"x", "", maria->name, maria->user, "s3cret-wrong"});
                         },
                         "Access denied", "Access denied"});
    else if (tarnwick::testing::inCi())
        ADD_FAILURE() << "MariaDB test server is not running";

    for (const auto& c : cases) {
        // The slot is noted before the attempt, as the number to compare with at the end.
        const std::int32_t freeSlot = nextFreeSlot();
        auto alias = c.alias();
        // Made anew for each case, so that the count below covers this case's messages alone.
        ShownMessages shown;
        try {
            alias->OpenConnection();
            ADD_FAILURE() << c.what << ": the ADO connection opened";
        } catch (const automation::EngineError& error) {
            EXPECT_NE(error.description().find(c.driverText), std::string::npos)
                << c.what << ": " << error.description();
            // Drivers may repeat parts of the connection string in their reason, so the password
            // is looked for in the error and, further down, in the shown message.
            EXPECT_EQ(error.description().find("s3cret"), std::string::npos) << error.description();
        }
        EXPECT_FALSE(alias->HasAdoConnection()) << c.what;
        // A failed open both throws and shows one message. The check has to stop the test, since
        // the next lines read the first text.
        ASSERT_EQ(shown.texts().size(), 1u) << c.what;
        EXPECT_TRUE(shown.texts()[0].starts_with("Cannot open database\r\n")) << shown.texts()[0];
        EXPECT_EQ(shown.texts()[0].find("s3cret"), std::string::npos);

        // The file that is no database connects on this road, so there is no refusal to check.
        if (!c.nativeRefuses) continue;
        try {
            alias->OpenNativeLink();
            ADD_FAILURE() << c.what << ": the native link connected";
        } catch (const automation::EngineError& error) {
            EXPECT_EQ(error.number(), EngineErrorNumber(43));
            EXPECT_TRUE(error.description().starts_with("Cannot open database " + alias->DSN() + ": "))
                << error.description();
            // An empty text is found at position 0 of any description, so the missing file passes
            // with whatever reason the driver gives.
            EXPECT_NE(error.description().find(c.nativeDriverText), std::string::npos)
                << c.what << ": " << error.description();
            EXPECT_EQ(error.description().find("s3cret"), std::string::npos) << error.description();
        }
        EXPECT_FALSE(alias->HasNativeLink()) << c.what;
        // The library may have taken a slot before the driver refused; the same number as before
        // shows that it was given back.
        EXPECT_EQ(nextFreeSlot(), freeSlot) << c.what << ": a connection slot was left taken";
    }
}

}  // namespace
