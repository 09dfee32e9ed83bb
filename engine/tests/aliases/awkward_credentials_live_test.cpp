// Aliases of server users whose user ids and passwords hold what connection strings must take
// care of (";", blanks, braces, and "+" and "%", which psqlODBC decodes outside braces): every road
// reaches the server as that user, and the password shows in no message or progress line.

#include "routing_test_support.h"
#include "server_users.h"

#include "ado/connection.h"
#include "facade/tarnwick.h"
#include "zelk/sync_task_bits.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using tarnwick::testing::DataSource;
using tarnwick::testing::Server;
using tarnwick::testing::ServerUser;
using zelk::test_support::Rows;
using zelk::test_support::uniqueName;

class AwkwardCredentials : public zelk::test_support::RoutingFixture {
protected:
    // The text of every message and progress line the test has seen holds none of the secret.
    void expectNowhere(const std::string& secret, const zelk::test_support::ShownMessages& shown) const {
        for (const std::string& line : progressLines()) EXPECT_EQ(line.find(secret), std::string::npos) << "progress";
        for (const std::string& text : shown.texts()) EXPECT_EQ(text.find(secret), std::string::npos) << "message";
    }

    // The server statements that put rows into the table, recorded by a trigger: a COPY's text
    // tells the rows went by COPY.
    static void recordWritingStatements(ado::Connection& connection, const std::string& table) {
        zelk::test_support::runStatements(
            connection, {"CREATE TABLE " + table + "_writes (query text)",
                         "CREATE FUNCTION " + table + "_write() RETURNS trigger AS $$ BEGIN INSERT INTO " + table +
                             "_writes VALUES (current_query()); RETURN NEW; END $$ LANGUAGE plpgsql",
                         "CREATE TRIGGER " + table + "_writing BEFORE INSERT ON " + table +
                             " FOR EACH ROW EXECUTE FUNCTION " + table + "_write()"});
    }
};

// Each password on each server: the alias's data-access connection and its native link run
// statements, a transfer from a SQLite file reads and writes the server (on PostgreSQL by COPY,
// in both directions, on sessions of the client library logged on with the alias's
// credentials), and the server's table is copied into the SQLite file through the
// application database's reference to the data source.
TEST_F(AwkwardCredentials, EveryRoadReachesTheServerAsTheAliasUser) {
    TARNWICK_REQUIRE_SOURCE(pg, Server::Postgres);
    TARNWICK_REQUIRE_SOURCE(maria, Server::MariaDb);
    // More rows than one row set of the native transfer, which writes a single one by INSERT.
    const std::string source = uniqueName("tw_awkward_src");
    createTable(*liteServer_, "lite", source, "id integer primary key, name varchar(40)", {"1, 'one'", "2, null"});
    zelk::test_support::runStatements(*liteServer_, {"insert into " + source +
                                                     " with recursive n(i) as (select 3 union all select i + 1 from n "
                                                     "where i < 600) select i, 'name ' || i from n"});
    const std::string everyRow = "select id, name from ";
    const std::vector<std::string> passwords = {"a;b c{d}e", "}{=;PWD=x", "p+q%41 )(", "'q\"\\ }}"};
    int number = 0;
    for (const DataSource* server : {&pg, &maria}) {
        const bool postgres = server->server == Server::Postgres;
        for (std::size_t i = 0; i < passwords.size(); ++i) {
            SCOPED_TRACE(tarnwick::testing::serverName(server->server) + ", password " + std::to_string(i));
            const zelk::test_support::ShownMessages shown;
            // The user ids hold blanks and braces too.
            const ServerUser user(*server, passwords[i], uniqueName("tw user{" + std::to_string(i) + "}"));
            const std::string alias = "awkward" + std::to_string(++number);
            const std::string table = uniqueName("tw_awkward");
            engine_->AddDbAlias(alias, "", server->name, user.source().user, passwords[i]);

            // the data-access connection
            const auto connection = engine_->GetDbAlias(alias)->GetConnection();
            zelk::test_support::runStatements(*connection,
                                              {"create table " + table + " (id integer primary key, name varchar(40))",
                                               "insert into " + table + " values (1, 'old')"});
            if (postgres) recordWritingStatements(*connection, table);
            EXPECT_EQ(sourceRows(*connection,
                                 postgres ? "select current_user" : "select substring_index(current_user(), '@', 1)"),
                      (Rows{{user.source().user}}));
            // the native link
            EXPECT_EQ(engine_->SQLReadOne("select count(*) from [" + alias + "]." + table).toInt32(), 1);

            std::int32_t task = zelk::kTaskInsert | zelk::kTaskUpdate, updated = 0, inserted = 0, deleted = 0;
            engine_->TransferData("[lite]." + source + "(*id, name)", "[" + alias + "]." + table + "(*id, name)", task,
                                  updated, inserted, deleted);
            EXPECT_EQ(updated, 1);
            EXPECT_EQ(inserted, 599);
            EXPECT_EQ(sourceRows(*connection, everyRow + table + " order by id"),
                      sourceRows(*liteServer_, everyRow + source + " order by id"));
            for (const std::string& line : progressLines())
                EXPECT_EQ(line.find("read through the driver"), std::string::npos) << line;
            if (postgres) {
                EXPECT_EQ(
                    sourceRows(*connection, "select count(*) from " + table + "_writes where query like 'COPY %'"),
                    (Rows{{"599"}}));
            }

            const std::string made = uniqueName("tw_awkward_made");
            std::string query = alias + ": select id, name from " + table;
            engine_->CreateTableAs("[lite]." + made, query, nullptr);
            EXPECT_EQ(sourceRows(*liteServer_, everyRow + made + " order by id"),
                      sourceRows(*liteServer_, everyRow + source + " order by id"));
            liteServer_->execute("drop table " + made, nullptr, ado::adExecuteNoRecords);

            expectNowhere(passwords[i], shown);
            zelk::test_support::runStatements(*connection, {"drop table " + table});
            engine_->RemoveDbAlias(alias);
        }
    }
}

// A user id holding ";" cannot be written into a connection string for psqlODBC, which keeps
// the braces of a user id as part of it: the data-access connection and the application
// database's reference are refused naming the character and the driver, while the native link,
// which hands the user id to the driver as it stands, connects. No message names the password.
TEST_F(AwkwardCredentials, AUserIdPsqlOdbcCannotReadIsRefusedByItsCharacterAndDriver) {
    TARNWICK_REQUIRE_SOURCE(pg, Server::Postgres);
    const zelk::test_support::ShownMessages shown;
    const std::string password = "pw;x {y}";
    const ServerUser user(pg, password, uniqueName("tw;user"));
    engine_->AddDbAlias("semi", "", pg.name, user.source().user, password);
    const std::string refusal =
        "The ODBC driver \"PostgreSQL Unicode\" cannot read \";\" in a user id of a connection "
        "string, in braces or not.";
    try {
        engine_->GetDbAlias("semi")->GetConnection();
        ADD_FAILURE() << "the data-access connection opened";
    } catch (const automation::EngineError& error) {
        EXPECT_EQ(error.description(), refusal);
    }
    EXPECT_EQ(shown.texts(), std::vector<std::string>{"Cannot open database\r\n" + refusal});
    EXPECT_EQ(engine_->SQLReadOne("select session_user from [semi].pg_class limit 1").textOrEmpty(),
              user.source().user);
    std::string query = "semi: select relname from pg_class where relname = 'pg_class'";
    try {
        engine_->CreateTableAs("[lite]." + uniqueName("tw_never"), query, nullptr);
        ADD_FAILURE() << "the table was made";
    } catch (const automation::EngineError& error) {
        EXPECT_NE(error.description().find(refusal), std::string::npos) << error.description();
    }
    expectNowhere(password, shown);
    engine_->RemoveDbAlias("semi");
}

}  // namespace

namespace {

// Passwords and user ids with a blank at one end, with awkward characters between.
struct BlankEnds {
    const char* user;
    const char* password;
};
constexpr BlankEnds kBlankEnds[] = {
    {" tw lead", " lead;{x}"}, {"tw trail ", "trail=+%41 "}, {" tw both ", " é "}, {"tw plain", "pass "}};

bool blankEnded(const std::string& text) { return text.front() == ' ' || text.back() == ' '; }

// A user name of the test's own with the blanks of the given one at its ends.
std::string uniqueUser(const std::string& user) {
    const std::size_t first = user.find_first_not_of(' '), last = user.find_last_not_of(' ');
    return user.substr(0, first) + uniqueName(user.substr(first, last + 1 - first)) + user.substr(last + 1);
}

}  // namespace

// A user id or a password with a blank at either end is used as it was typed: psqlODBC reads it in
// braces (a password) or as it stands (a user id), and every road reaches PostgreSQL as that user.
TEST_F(AwkwardCredentials, BlanksAtTheEndsOfUserIdsAndPasswordsReachPostgreSqlAsTyped) {
    TARNWICK_REQUIRE_SOURCE(pg, Server::Postgres);
    const std::string source = uniqueName("tw_blank_src");
    createTable(*liteServer_, "lite", source, "id integer primary key, name varchar(40)", {"1, 'one'", "2, 'two'"});
    int number = 0;
    for (const BlankEnds& c : kBlankEnds) {
        SCOPED_TRACE(std::string("[") + c.user + "] [" + c.password + "]");
        const zelk::test_support::ShownMessages shown;
        const ServerUser user(pg, c.password, uniqueUser(c.user));
        const std::string alias = "blank" + std::to_string(++number);
        const std::string table = uniqueName("tw_blank");
        engine_->AddDbAlias(alias, "", pg.name, user.source().user, c.password);

        const auto connection = engine_->GetDbAlias(alias)->GetConnection();
        EXPECT_EQ(sourceRows(*connection, "select current_user"), (Rows{{user.source().user}}));
        zelk::test_support::runStatements(*connection,
                                          {"create table " + table + " (id integer primary key, name varchar(40))"});
        EXPECT_EQ(engine_->SQLReadOne("select session_user from [" + alias + "].pg_class limit 1").textOrEmpty(),
                  user.source().user);
        std::int32_t task = zelk::kTaskInsert, updated = 0, inserted = 0, deleted = 0;
        engine_->TransferData("[lite]." + source + "(*id, name)", "[" + alias + "]." + table + "(*id, name)", task,
                              updated, inserted, deleted);
        EXPECT_EQ(inserted, 2);
        const std::string made = uniqueName("tw_blank_made");
        std::string query = alias + ": select id, name from " + table;
        engine_->CreateTableAs("[lite]." + made, query, nullptr);
        EXPECT_EQ(sourceRows(*liteServer_, "select id, name from " + made + " order by id"),
                  sourceRows(*liteServer_, "select id, name from " + source + " order by id"));
        liteServer_->execute("drop table " + made, nullptr, ado::adExecuteNoRecords);

        expectNowhere(c.password, shown);
        zelk::test_support::runStatements(*connection, {"drop table " + table});
        engine_->RemoveDbAlias(alias);
    }
}

// MariaDB Connector/ODBC trims the blanks at both ends of every value of a connection string, in
// braces too, so that such a value would log on as another: the alias's data-access connection
// and its native link hand the user id and the password to the driver as they stand
// (SQLConnect) and log on as the user, while the application database's reference, which is a
// connection string, is refused with a message that names the blank and the driver, never the
// value.
TEST_F(AwkwardCredentials, BlanksAtTheEndsOfMariaDbCredentialsLogOnAsTypedOrAreRefusedNamingTheBlankAndTheDriver) {
    TARNWICK_REQUIRE_SOURCE(maria, Server::MariaDb);
    for (const BlankEnds& c : kBlankEnds) {
        SCOPED_TRACE(std::string("[") + c.user + "] [" + c.password + "]");
        const zelk::test_support::ShownMessages shown;
        const ServerUser user(maria, c.password, uniqueUser(c.user));
        engine_->AddDbAlias("mblank", "", maria.name, user.source().user, c.password);
        const std::string whoAmI = "select substring_index(current_user(), '@', 1)";
        const auto connection = engine_->GetDbAlias("mblank")->GetConnection();
        EXPECT_EQ(sourceRows(*connection, whoAmI), (Rows{{user.source().user}}));
        EXPECT_EQ(engine_->SQLReadOne(whoAmI + " from [mblank].dual").textOrEmpty(), user.source().user);
        const std::string table = uniqueName("tw_mblank");
        zelk::test_support::runStatements(*connection, {"create table " + table + " (id integer)"});
        std::string query = "mblank: select id from " + table;
        try {
            engine_->CreateTableAs("[lite]." + uniqueName("tw_never"), query, nullptr);
            ADD_FAILURE() << "the table was made";
        } catch (const automation::EngineError& error) {
            const std::string refusal = "The ODBC driver \"MariaDB Unicode\" cannot read a blank at either end in " +
                                        std::string(blankEnded(c.user) ? "a user id" : "a password") +
                                        " of a connection string, in braces or not.";
            EXPECT_NE(error.description().find(refusal), std::string::npos) << error.description();
        }
        expectNowhere(c.password, shown);
        zelk::test_support::runStatements(*connection, {"drop table " + table});
        engine_->RemoveDbAlias("mblank");
    }
}
