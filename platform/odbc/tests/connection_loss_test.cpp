// A lost connection as the drivers report it: the failures of psqlODBC and MariaDB
// Connector/ODBC on a session that the server ended, and the drivers' answer when asked before a
// statement is sent (MariaDB pings for it; psqlODBC knows only once a description failed).

#include "odbc/connection_loss.h"
#include "odbc/environment.h"
#include "odbc_test_support.h"

#include <sqlext.h>

#include <gtest/gtest.h>

namespace {

using odbc::testing::Server;

TEST(ConnectionLossTest, TheDriversFailuresOnALostSessionAndNoOthers) {
    struct Case {
        const char* sqlState;
        const char* message;
        bool lost;
    };
    // As psqlODBC 13 and MariaDB Connector/ODBC 3.1 report them.
    const Case cases[] = {
        {"HY000",
         "server closed the connection unexpectedly\n\tThis probably means the server terminated abnormally\n\tbefore "
         "or while processing the request.\n;\nNo query has been executed with that handle",
         true},
        {"S1000", "server closed the connection unexpectedly", true},
        {"57P01", "server closed the connection unexpectedly ... The connection has been lost", true},
        {"08S01", "SQLExecDirect unable due to the connection lost", true},
        {"08S01", "[ma-3.1.15][10.11.19-MariaDB]Lost connection to server during query", true},
        {"08003", "[ma-3.1.15]Connection not open", true},
        {"08006", "connection failure", true},
        {"HY000", "MySQL server has gone away", true},
        {"HY000", "no connection to the server", true},
        {"42P01", "relation \"gone\" does not exist", false},
        {"25P02", "current transaction is aborted, commands ignored until end of transaction block", false},
        {"HY000", "database is locked", false},
        {"08001", "could not connect to server: Connection refused", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(odbc::isConnectionLoss(c.sqlState, c.message), c.lost) << c.sqlState << " " << c.message;
        EXPECT_EQ(odbc::isConnectionLoss({odbc::DiagnosticRecord{"01000", 0, "warning"},
                                          odbc::DiagnosticRecord{c.sqlState, 1, c.message}}),
                  c.lost);
    }
}

class ConnectionLossLive : public ::testing::TestWithParam<Server> {};

TEST_P(ConnectionLossLive, ASessionThatStandsOpenIsNotLost) {
    const auto text = odbc::testing::connectionStringFor(GetParam());
    if (!text) {
        if (tarnwick::testing::inCi()) FAIL() << tarnwick::testing::serverName(GetParam()) << " is not running";
        GTEST_SKIP() << tarnwick::testing::serverName(GetParam()) << " is not running";
    }
    const odbc::Link link = odbc::connectByString(*text);
    EXPECT_FALSE(odbc::connectionLost(link.connection.get(), false));
    EXPECT_FALSE(odbc::connectionLost(link.connection.get(), true));
}

INSTANTIATE_TEST_SUITE_P(Servers, ConnectionLossLive,
                         ::testing::Values(Server::Sqlite, Server::Postgres, Server::MariaDb),
                         [](const auto& info) { return tarnwick::testing::serverName(info.param); });

// MariaDB's driver pings the server when asked: a session killed by another is found at once.
TEST(ConnectionLossLiveMariaDb, AKilledSessionIsFoundBeforeAnyStatement) {
    TARNWICK_REQUIRE_SOURCE(maria, Server::MariaDb);
    const odbc::Link victim = odbc::connectByString(maria.odbcConnectionString());
    const odbc::Link killer = odbc::connectByString(maria.odbcConnectionString());
    const std::string session = odbc::testing::firstValue(victim.connection.get(), "SELECT CONNECTION_ID()");
    odbc::StatementHandle kill = odbc::allocateStatement(killer.connection.get());
    const std::string statement = "KILL " + session;
    odbc::check(SQLExecDirect(kill.get(), reinterpret_cast<SQLCHAR*>(const_cast<char*>(statement.c_str())), SQL_NTS),
                kill, "SQLExecDirect");
    EXPECT_TRUE(odbc::connectionLost(victim.connection.get(), false));
}

// psqlODBC says nothing of a session that the server lost while it stood idle until a call
// fails; the empty statement (nothing runs) finds it.
TEST(ConnectionLossLivePostgres, ASessionOfAServerThatRestartedIsFoundByTheEmptyStatement) {
    TARNWICK_REQUIRE_SPARE_POSTGRES(spare);
    const odbc::Link link = odbc::connectByString(spare.odbcConnectionString());
    EXPECT_EQ(odbc::testing::firstValue(link.connection.get(), "SELECT 1"), "1");
    ASSERT_TRUE(tarnwick::testing::crashSparePostgres());
    ASSERT_TRUE(tarnwick::testing::startSparePostgres());
    EXPECT_FALSE(odbc::connectionLost(link.connection.get(), false)) << "psqlODBC does not ping";
    EXPECT_TRUE(odbc::connectionLost(link.connection.get(), true));
    EXPECT_TRUE(odbc::connectionLost(link.connection.get(), false)) << "and knows it from now on";
}

}  // namespace
