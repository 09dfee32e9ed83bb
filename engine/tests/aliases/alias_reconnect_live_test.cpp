// An alias whose server restarted, or whose session the server ended, opens its connection
// again for the next statement, on both of its roads: the native link (the statements routed
// to the alias) and the ADO connection. A session that died while the alias stood idle is
// found before the statement is sent, so the statement runs once, on the new session; one that
// died while the alias was busy fails the statement that meets it, and the next runs on a new
// session; a statement that lost its session part-way fails and is not run again; while the
// server is down every statement fails with the same message, one try each. The server is
// asked about a session only after a failure or after the connection stood idle; a rollback
// that meets a lost session ends the transaction; a transfer holds its links while their alias
// replaces them.

#include "routing_test_support.h"

#include "ado/connection.h"
#include "aliases/db_alias.h"
#include "aliases/idle_timer.h"
#include "aliases/vumo_link.h"
#include "automation/engine_error.h"
#include "facade/tarnwick.h"
#include "routing/write_dispatch.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <thread>

namespace {

using zelk::test_support::openConnection;
using zelk::test_support::Rows;
using zelk::test_support::uniqueName;

// The description of the error that the call raises; none when it raises none.
std::optional<std::string> failureOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const automation::EngineError& error) {
        return error.description();
    }
    return std::nullopt;
}

// The aliases' connections stand idle long enough that their next lookups ask the server.
void standIdle() { zelk::AdvanceIdleTimers(zelk::IdleTimer::kAskServerAfter); }

// The spare server stopped at once and started again, its sessions none the wiser.
void restartSpareAtOnce() {
    ASSERT_TRUE(tarnwick::testing::crashSparePostgres()) << "the spare server stops at once";
    ASSERT_TRUE(tarnwick::testing::startSparePostgres()) << "the spare server starts again";
}

class AliasReconnectLive : public zelk::test_support::RoutingFixture {
protected:
    // The one value the query reads.
    static std::string onlyValue(ado::Connection& connection, const std::string& query) {
        const Rows rows = sourceRows(connection, query);
        return rows.size() == 1 && rows[0].size() == 1 && rows[0][0] ? *rows[0][0] : "?";
    }

    // The alias "spare" and a table on its server holding the row of id 1, written through the
    // alias; "insert into" the table through the alias.
    std::string startOnSpare(const tarnwick::testing::DataSource& spare, const std::string& stem) {
        table_ = uniqueName(stem);
        zelk::test_support::runStatements(*openConnection(spare),
                                          {"create table " + table_ + " (id integer, label varchar(20))"});
        engine_->AddDbAlias("spare", "", spare.name, spare.user, spare.password);
        const std::string into = "insert into [spare]." + table_;
        EXPECT_EQ(engine_->SQLWrite(into + " values (1, 'before')"), 1);
        return into;
    }

    // The ids in the table, read on a connection of its own, in order.
    Rows idsOf(const tarnwick::testing::DataSource& source, const std::string& table) {
        return sourceRows(*openConnection(source), "select id from " + table + " order by id");
    }

    // The table's row count, read on the alias's ADO connection.
    std::string countOnAlias() {
        return onlyValue(*engine_->GetDbAlias("spare")->GetConnection(), "select count(*) from " + table_);
    }

    std::string table_;
    // A connection stands idle only when standIdle says so, however slowly a server restarts.
    zelk::HeldIdleTimers heldIdleTimers_;
};

TEST_F(AliasReconnectLive, AnAliasWhoseServerRestartedRunsItsNextStatementsOnANewSession) {
    TARNWICK_REQUIRE_SPARE_POSTGRES(spare);
    const std::string into = startOnSpare(spare, "tw_back");
    const std::string& table = table_;
    ASSERT_EQ(countOnAlias(), "1");

    // Both roads stood idle while the server went and came back: the next statements run.
    restartSpareAtOnce();
    standIdle();
    EXPECT_EQ(engine_->SQLWrite(into + " values (2, 'after the restart')"), 1);
    EXPECT_EQ(countOnAlias(), "2");
    const auto read = engine_->SQLRead("select id from [spare]." + table + " order by id");
    EXPECT_EQ(zelk::test_support::rowTexts(*read), (Rows{{"1"}, {"2"}}));

    // While the server is down each statement tries once and fails alike; the failed write is
    // not made when the server is back.
    ASSERT_TRUE(tarnwick::testing::crashSparePostgres());
    standIdle();
    const auto first = failureOf([&] { engine_->SQLWrite(into + " values (3, 'server down')"); });
    const auto second = failureOf([&] { engine_->SQLWrite(into + " values (3, 'server down')"); });
    ASSERT_TRUE(tarnwick::testing::startSparePostgres());
    ASSERT_TRUE(first) << "a write while the server is down fails";
    EXPECT_EQ(second, first);
    EXPECT_NE(first->find("Cannot open database " + spare.name), std::string::npos) << *first;
    EXPECT_EQ(engine_->SQLWrite(into + " values (4, 'back again')"), 1);
    EXPECT_EQ(idsOf(spare, table), (Rows{{"1"}, {"2"}, {"4"}}));
    zelk::test_support::runStatements(*openConnection(spare), {"drop table " + table});
}

TEST_F(AliasReconnectLive, AWriteThatLosesItsSessionPartWayFailsAndIsNotRepeated) {
    TARNWICK_REQUIRE_SPARE_POSTGRES(spare);
    const std::string into = startOnSpare(spare, "tw_partway");
    const std::string& table = table_;

    // The write waits on the server; the server goes while it runs.
    std::thread crash([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        tarnwick::testing::crashSparePostgres();
    });
    const auto lost = failureOf([&] { engine_->SQLWrite(into + " select 2, 'slow' from pg_sleep(5)"); });
    crash.join();
    ASSERT_TRUE(tarnwick::testing::startSparePostgres());
    ASSERT_TRUE(lost) << "the write that lost its session fails";

    EXPECT_EQ(engine_->SQLWrite(into + " values (3, 'after')"), 1);
    EXPECT_EQ(idsOf(spare, table), (Rows{{"1"}, {"3"}}));
    zelk::test_support::runStatements(*openConnection(spare), {"drop table " + table});
}

// MariaDB ends a session that another one kills: the alias's next statements, on both roads,
// run on new sessions.
TEST_F(AliasReconnectLive, AMariaDbSessionThatWasKilledIsOpenedAgain) {
    TARNWICK_REQUIRE_SERVER_ALIASES();
    const auto alias = engine_->GetDbAlias("maria");
    const std::string one = uniqueName("tw_one");
    createTable(*mariaServer_, "maria", one, "id integer", {"1"});
    const std::string sessionQuery = "select connection_id() from [maria]." + one;
    const std::string nativeSession = zelk::test_support::rowTexts(*engine_->SQLRead(sessionQuery))[0][0].value_or("?");
    const std::string adoSession = onlyValue(*alias->GetConnection(), "select connection_id()");
    mariaServer_->execute("kill " + nativeSession, nullptr, ado::adExecuteNoRecords);
    mariaServer_->execute("kill " + adoSession, nullptr, ado::adExecuteNoRecords);
    standIdle();

    const auto read = engine_->SQLRead(sessionQuery);
    const auto rows = zelk::test_support::rowTexts(*read);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_NE(rows[0][0].value_or(nativeSession), nativeSession);
    EXPECT_NE(onlyValue(*alias->GetConnection(), "select connection_id()"), adoSession);
}

// The server restarted while the alias was busy: on each road the next statement meets the
// lost session and fails, and the one after it runs on a new session; nothing runs twice.
TEST_F(AliasReconnectLive, ASessionLostWhileTheAliasWasBusyFailsOneStatementOnEachRoad) {
    TARNWICK_REQUIRE_SPARE_POSTGRES(spare);
    const std::string into = startOnSpare(spare, "tw_busy");
    ASSERT_EQ(countOnAlias(), "1");

    restartSpareAtOnce();
    EXPECT_TRUE(failureOf([&] { engine_->SQLWrite(into + " values (2, 'met the loss')"); }));
    EXPECT_EQ(engine_->SQLWrite(into + " values (3, 'next')"), 1);
    EXPECT_TRUE(failureOf([&] { countOnAlias(); }));
    EXPECT_EQ(countOnAlias(), "2");
    EXPECT_EQ(idsOf(spare, table_), (Rows{{"1"}, {"3"}}));
    zelk::test_support::runStatements(*openConnection(spare), {"drop table " + table_});
}

// What a session of the server last ran, as the server tells it (a statement described is
// reported too).
std::string lastStatementOf(ado::Connection& observer, const std::string& session) {
    const Rows rows =
        zelk::test_support::rowTexts(*observer.execute("select query from pg_stat_activity where pid = " + session));
    return rows.size() == 1 && rows[0][0] ? *rows[0][0] : "?";
}

// A road of an alias: what a statement run on it gives (its first value) and a lookup alone.
struct AliasRoad {
    const char* name;
    std::function<std::string(zelk::DbAlias&, const std::string&)> run;
    std::function<void(zelk::DbAlias&)> lookUp;
};

std::string firstValue(const std::shared_ptr<automation::Collection>& results) {
    const auto rows = zelk::test_support::rowTexts(*results->item(1).object<ado::Recordset>());
    return rows.empty() || !rows[0][0] ? "?" : *rows[0][0];
}

const AliasRoad kRoads[] = {
    {"ADO connection",
     [](zelk::DbAlias& alias, const std::string& query) {
         const Rows rows = zelk::test_support::rowTexts(*alias.AdoConnection()->execute(query));
         return rows.empty() || !rows[0][0] ? std::string("?") : *rows[0][0];
     },
     [](zelk::DbAlias& alias) { alias.AdoConnection(); }},
    {"native link",
     [](zelk::DbAlias& alias, const std::string& query) {
         const auto link = alias.NativeLink();
         const std::int16_t statement = link->PrepareQuery(query);
         std::int32_t arraySize = 1;
         try {
             const std::string value = firstValue(link->ExecuteQuery(statement, arraySize));
             link->CloseQuery(statement);
             return value;
         } catch (...) {  // raised again once the statement is closed
             link->CloseQuery(statement);
             throw;
         }
     },
     [](zelk::DbAlias& alias) { alias.NativeLink(); }},
};

// Asking the server whether a session lives costs a round trip: a lookup asks only after a
// failure on the connection or after the connection stood idle, which the server's record of
// the session's last statement shows (psqlODBC is asked by describing "SELECT 1").
TEST_F(AliasReconnectLive, ALookupAsksTheServerOnlyAfterAFailureOrAfterStandingIdle) {
    TARNWICK_REQUIRE_SOURCE(pg, tarnwick::testing::Server::Postgres);
    const auto observer = openConnection(pg);
    const auto alias = zelk::test_support::dsnAlias(pg, "asked");
    for (const AliasRoad& road : kRoads) {
        SCOPED_TRACE(road.name);
        // each step's statement as the driver sent it, which may wrap it in a cursor
        const std::string session = road.run(*alias, "select pg_backend_pid()");
        const auto last = [&] { return lastStatementOf(*observer, session); };
        const std::string ran = last();
        ASSERT_NE(ran, "SELECT 1");

        road.lookUp(*alias);
        EXPECT_EQ(last(), ran) << "a lookup right after a statement asks nothing";
        standIdle();
        road.lookUp(*alias);
        EXPECT_EQ(last(), "SELECT 1") << "a lookup after the connection stood idle asks";
        EXPECT_EQ(road.run(*alias, "select 42"), "42");
        const std::string ranAgain = last();
        road.lookUp(*alias);
        EXPECT_EQ(last(), ranAgain) << "and asks no more until it stands idle again";

        EXPECT_TRUE(failureOf([&] { road.run(*alias, "select no_such_column"); }));
        EXPECT_NE(last(), "SELECT 1");
        road.lookUp(*alias);
        EXPECT_EQ(last(), "SELECT 1") << "a lookup after a failure asks";
        EXPECT_EQ(road.run(*alias, "select pg_backend_pid()"), session) << "the session lives on";
    }
}

// The server goes down and stays down while the alias's ADO connection is held: every lookup
// tries once to open it again and fails alike, the connection object staying, closed; when the
// server is back the next lookup opens that same object again, for its holder too.
TEST_F(AliasReconnectLive, AConnectionThatCannotOpenAgainWhileTheServerIsDownOpensAtTheNextLookup) {
    TARNWICK_REQUIRE_SPARE_POSTGRES(spare);
    const auto alias = zelk::test_support::dsnAlias(spare, "down");
    const std::shared_ptr<ado::Connection> held = alias->AdoConnection();
    const std::string before = onlyValue(*held, "select pg_backend_pid()");

    zelk::test_support::ShownMessages shown;
    ASSERT_TRUE(tarnwick::testing::crashSparePostgres());
    standIdle();
    const auto first = failureOf([&] { alias->AdoConnection(); });
    const auto second = failureOf([&] { alias->AdoConnection(); });
    const std::vector<std::string> messages = shown.texts();
    ASSERT_TRUE(tarnwick::testing::startSparePostgres());
    ASSERT_TRUE(first) << "a lookup while the server is down fails";
    EXPECT_EQ(second, first);
    ASSERT_EQ(messages.size(), 2u) << "one try for each lookup";
    EXPECT_EQ(messages[0].rfind("Cannot open database\r\n", 0), 0u) << messages[0];
    EXPECT_EQ(messages[1], messages[0]);
    EXPECT_TRUE(alias->HasAdoConnection());
    EXPECT_EQ(held->state(), ado::adStateClosed);

    EXPECT_EQ(alias->AdoConnection(), held);
    EXPECT_EQ(held->state(), ado::adStateOpen);
    EXPECT_NE(onlyValue(*held, "select pg_backend_pid()"), before);
}

struct LostTransactionCase {
    const char* name;
    bool restart;  // the server restarts; else it ends the session itself
};

// A transaction whose session is lost: the rollback that meets the loss ends it on the
// connection, whose next lookup opens it again; the transaction's row was never committed.
TEST_F(AliasReconnectLive, ARollbackOnALostSessionEndsTheTransaction) {
    TARNWICK_REQUIRE_SPARE_POSTGRES(spare);
    const auto server = openConnection(spare);
    otherServers_.push_back(server);
    for (const LostTransactionCase& c :
         {LostTransactionCase{"the server restarted", true}, LostTransactionCase{"the session was ended", false}}) {
        SCOPED_TRACE(c.name);
        const std::string table = uniqueName("tw_rollback");
        zelk::test_support::runStatements(*openConnection(spare), {"create table " + table + " (id integer)"});
        const auto alias = zelk::test_support::dsnAlias(spare, "rollback");
        const std::shared_ptr<ado::Connection> connection = alias->AdoConnection();
        const std::string session = onlyValue(*connection, "select pg_backend_pid()");
        connection->beginTrans();
        connection->execute("insert into " + table + " values (1)", nullptr, ado::adExecuteNoRecords);
        if (c.restart) {
            restartSpareAtOnce();
        } else {
            sourceRows(*openConnection(spare), "select pg_terminate_backend(" + session + ")");
        }

        EXPECT_TRUE(failureOf([&] { connection->rollbackTrans(); })) << "the rollback meets the lost session";
        EXPECT_FALSE(connection->inTransaction());
        const auto next = alias->AdoConnection();
        next->execute("insert into " + table + " values (2)", nullptr, ado::adExecuteNoRecords);
        EXPECT_NE(onlyValue(*next, "select pg_backend_pid()"), session);
        EXPECT_EQ(idsOf(spare, table), (Rows{{"2"}}));
        zelk::test_support::runStatements(*openConnection(spare), {"drop table " + table});
    }
}

// A transfer prepared on an alias's link keeps that link while the alias replaces it for its
// lost session: the transfer fails on the link it was given, and the alias's next write runs
// on the new one.
TEST_F(AliasReconnectLive, ATransferHoldsItsLinksWhileTheAliasReplacesThem) {
    TARNWICK_REQUIRE_SERVER_ALIASES();
    const std::string target = uniqueName("tw_held");
    createTable(*pgServer_, "pg", target, "id integer, label varchar(20)", {});
    const std::string source = uniqueName("tw_held_s");
    createTable(*liteServer_, "lite", source, "id integer, label varchar(20)", {"1, 'one'", "2, 'two'"});
    const auto alias = engine_->FindAlias("pg");
    const std::string session =
        zelk::test_support::rowTexts(*engine_->SQLRead("pg: select pg_backend_pid()"))[0][0].value_or("?");

    std::string write = "insert into [pg]." + target + " values()";
    const zelk::NativeTransferSides sides =
        zelk::PrepareNativeTransfer(*engine_, *engine_, write, "select id, label from [lite]." + source, "pg");
    ASSERT_EQ(sides.writeLink, alias->NativeLink());
    sourceRows(*pgServer_, "select pg_terminate_backend(" + session + ")");
    standIdle();
    ASSERT_NE(alias->NativeLink(), sides.writeLink) << "the alias replaced its lost link";

    std::int32_t ok = 0, failed = 0;
    EXPECT_TRUE(failureOf([&] {
        sides.writeLink->FastDataTransfer(sides.write.sql, *sides.writeLink, sides.read.sql, *sides.readLink, ok,
                                          failed);
    }));
    EXPECT_EQ(engine_->SQLWrite("insert into [pg]." + target + " select id, label from [lite]." + source), 2);
    EXPECT_EQ(sourceRows(*pgServer_, "select count(*) from " + target), (Rows{{"2"}}));
}

}  // namespace
