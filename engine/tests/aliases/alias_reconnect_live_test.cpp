// An alias whose server restarted, or whose session the server ended, opens its connection
// again for the next operation, on both of its roads: the native link (the statements routed
// to the alias, the transfers) and the ADO connection. The server is asked at every lookup, so
// a session that died between two operations, however close together, costs no operation: the
// next one runs once, on a new session. An operation that met the loss fails and is not run
// again; while the server is down every statement fails with the same message, one try each;
// a rollback that meets a lost session ends the transaction; a transfer holds its links while
// their alias replaces them.

#include "routing_test_support.h"

#include "ado/connection.h"
#include "aliases/db_alias.h"
#include "aliases/vumo_link.h"
#include "automation/engine_error.h"
#include "facade/tarnwick.h"
#include "routing/write_dispatch.h"
#include "vumo/vumo.h"
#include "zelk/sync_task_bits.h"

#include <gtest/gtest.h>

#include <atomic>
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
};

TEST_F(AliasReconnectLive, AnAliasWhoseServerRestartedRunsItsNextStatementsOnANewSession) {
    TARNWICK_REQUIRE_SPARE_POSTGRES(spare);
    const std::string into = startOnSpare(spare, "tw_back");
    const std::string& table = table_;
    ASSERT_EQ(countOnAlias(), "1");

    // The server went and came back between two statements: the next statements on both roads
    // run at once.
    restartSpareAtOnce();
    EXPECT_EQ(engine_->SQLWrite(into + " values (2, 'after the restart')"), 1);
    EXPECT_EQ(countOnAlias(), "2");
    const auto read = engine_->SQLRead("select id from [spare]." + table + " order by id");
    EXPECT_EQ(zelk::test_support::rowTexts(*read), (Rows{{"1"}, {"2"}}));

    // While the server is down each statement tries once and fails alike; the failed write is
    // not made when the server is back.
    ASSERT_TRUE(tarnwick::testing::crashSparePostgres());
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

    const auto read = engine_->SQLRead(sessionQuery);
    const auto rows = zelk::test_support::rowTexts(*read);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_NE(rows[0][0].value_or(nativeSession), nativeSession);
    EXPECT_NE(onlyValue(*alias->GetConnection(), "select connection_id()"), adoSession);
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

// Every lookup asks the server whether the session lives, however soon it follows a statement,
// by the cheapest question psqlODBC offers: the empty statement, which the server's record of
// the session's last statement shows; the session lives on.
TEST_F(AliasReconnectLive, EveryLookupAsksTheServerByTheEmptyStatement) {
    TARNWICK_REQUIRE_SOURCE(pg, tarnwick::testing::Server::Postgres);
    const auto observer = openConnection(pg);
    const auto alias = zelk::test_support::dsnAlias(pg, "asked");
    for (const AliasRoad& road : kRoads) {
        SCOPED_TRACE(road.name);
        const std::string session = road.run(*alias, "select pg_backend_pid()");
        const auto last = [&] { return lastStatementOf(*observer, session); };
        ASSERT_NE(last(), ";");
        road.lookUp(*alias);
        EXPECT_EQ(last(), ";") << "a lookup right after a statement asks";
        EXPECT_EQ(road.run(*alias, "select 42"), "42");
        EXPECT_TRUE(failureOf([&] { road.run(*alias, "select no_such_column"); }));
        road.lookUp(*alias);
        EXPECT_EQ(last(), ";") << "and so does one after a failure";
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

namespace {

// Stops the spare PostgreSQL server (its sessions told) once it runs a COPY into the table,
// on a thread of its own while the test's transfer runs; true once it did.
class StopAtCopy {
public:
    StopAtCopy(const tarnwick::testing::DataSource& spare, const std::string& table)
        : watcher_([this, &spare, table] {
              const auto observer = zelk::test_support::openConnection(spare);
              const std::string copying =
                  "select count(*) from pg_stat_activity where pid <> pg_backend_pid() and "
                  "state = 'active' and query ilike 'copy %" +
                  table + "%'";
              while (!given_) {
                  if (zelk::test_support::rowTexts(*observer->execute(copying)) == Rows{{"1"}}) {
                      stopped_ = tarnwick::testing::stopSparePostgres();
                      return;
                  }
                  std::this_thread::sleep_for(std::chrono::milliseconds(5));
              }
          }) {}
    ~StopAtCopy() { stoppedServer(); }
    StopAtCopy(const StopAtCopy&) = delete;
    StopAtCopy& operator=(const StopAtCopy&) = delete;

    // Waits for the watcher, which stops looking once the transfer has ended.
    bool stoppedServer() {
        given_ = true;
        if (watcher_.joinable()) watcher_.join();
        return stopped_;
    }

private:
    std::atomic<bool> given_{false};
    bool stopped_ = false;
    std::thread watcher_;
};

constexpr int kTransferRows = 3000;

// A SQLite table of so many rows (id, label) made for the test.
std::string liteRows(ado::Connection& lite, const std::string& stem, int rows = kTransferRows) {
    const std::string table = uniqueName(stem);
    zelk::test_support::runStatements(lite, {"create table " + table + " (id integer primary key, label varchar(20))",
                                             "insert into " + table +
                                                 " with recursive n(i) as (select 1 union all select i + 1 from n "
                                                 "where i < " +
                                                 std::to_string(rows) + ") select i, 'row ' || i from n"});
    return table;
}

}  // namespace

// A transfer into the spare server fails as the server stops part-way; once it has started
// again, the alias's next statement through its ADO connection, and the next transfer, work at
// once, and the next transfer writes each row once.
TEST_F(AliasReconnectLive, ATransferThatMetAServerRestartCostsNothingAfterIt) {
    TARNWICK_REQUIRE_SPARE_POSTGRES(spare);
    startOnSpare(spare, "tw_midrun");
    const std::string source = liteRows(*liteServer_, "tw_midrun_s");
    // enough rows that the server stops while they are copied
    const std::string large = liteRows(*liteServer_, "tw_midrun_l", 400000);
    const auto makeTarget = [&](const std::string& stem) {
        const std::string table = uniqueName(stem);
        zelk::test_support::runStatements(*openConnection(spare),
                                          {"create table " + table + " (id integer primary key, label varchar(20))"});
        return table;
    };
    const std::string first = makeTarget("tw_midrun_a"), second = makeTarget("tw_midrun_b");
    ASSERT_EQ(countOnAlias(), "1") << "the ADO connection is open before the transfer";

    std::optional<std::string> met;
    bool stoppedPartWay = false;
    {
        StopAtCopy stop(spare, first);
        std::int32_t task = zelk::kTaskInsert, updated = 0, inserted = 0, deleted = 0;
        met = failureOf([&] {
            engine_->TransferData("[lite]." + large + "(*id, label)", "[spare]." + first + "(*id, label)", task,
                                  updated, inserted, deleted);
        });
        stoppedPartWay = stop.stoppedServer();
    }
    ASSERT_TRUE(tarnwick::testing::startSparePostgres());
    ASSERT_TRUE(stoppedPartWay) << "the server stopped while the transfer ran";
    EXPECT_TRUE(met) << "the transfer that met the stopped server fails";

    EXPECT_EQ(failureOf([&] { EXPECT_EQ(countOnAlias(), "1"); }), std::nullopt)
        << "the ADO connection's next statement works";
    std::int32_t task = zelk::kTaskInsert, updated = 0, inserted = 0, deleted = 0;
    EXPECT_EQ(failureOf([&] {
                  engine_->TransferData("[lite]." + source + "(*id, label)", "[spare]." + second + "(*id, label)", task,
                                        updated, inserted, deleted);
              }),
              std::nullopt)
        << "the next transfer works";
    EXPECT_EQ(inserted, kTransferRows);
    EXPECT_EQ(sourceRows(*openConnection(spare), "select count(*), count(distinct id) from " + second),
              (Rows{{std::to_string(kTransferRows), std::to_string(kTransferRows)}}));
    zelk::test_support::runStatements(*openConnection(spare),
                                      {"drop table " + table_, "drop table " + first, "drop table " + second});
}

namespace {

// One of the bad day's losses of the sessions of a server, between two operations.
struct Disruption {
    const char* name;
    tarnwick::testing::Server server;
    std::function<void(const tarnwick::testing::DataSource&)> strike;
};

// Every session of the test user on the MariaDB server but the one that ends them.
void killMariaDbSessions(const tarnwick::testing::DataSource& maria) {
    const auto killer = zelk::test_support::openConnection(maria);
    const Rows sessions = zelk::test_support::rowTexts(*killer->execute(
        "select id from information_schema.processlist where user = '" + maria.user + "' and id <> connection_id()"));
    for (const auto& session : sessions)
        killer->execute("kill " + session[0].value_or("0"), nullptr, ado::adExecuteNoRecords);
}

const Disruption kDisruptions[] = {
    {"PostgreSQL crashed and started", tarnwick::testing::Server::Postgres,
     [](const tarnwick::testing::DataSource&) { restartSpareAtOnce(); }},
    {"MariaDB sessions killed", tarnwick::testing::Server::MariaDb, killMariaDbSessions},
    {"MariaDB restarted", tarnwick::testing::Server::MariaDb,
     [](const tarnwick::testing::DataSource&) {
         ASSERT_TRUE(tarnwick::testing::stopSpareMariaDb());
         ASSERT_TRUE(tarnwick::testing::startSpareMariaDb());
     }},
    {"MariaDB crashed and started", tarnwick::testing::Server::MariaDb,
     [](const tarnwick::testing::DataSource&) {
         ASSERT_TRUE(tarnwick::testing::crashSpareMariaDb());
         ASSERT_TRUE(tarnwick::testing::startSpareMariaDb());
     }},
};

}  // namespace

// The bad day: between any two operations on an alias (a statement routed to it, a statement on
// its ADO connection as the record editor saves, a transfer into it), the PostgreSQL server
// crashes and starts again, MariaDB's sessions are killed, the MariaDB server restarts or
// crashes: the next operation works at once, whichever road it takes, and every write is made
// once.
TEST_F(AliasReconnectLive, OnABadDayEveryOperationAfterALossWorksAndNoWriteRunsTwice) {
    TARNWICK_REQUIRE_SPARE_POSTGRES(pgSpare);
    TARNWICK_REQUIRE_SPARE_MARIADB(mariaSpare);
    const std::string source = liteRows(*liteServer_, "tw_badday_s");
    for (const Disruption& disruption : kDisruptions) {
        SCOPED_TRACE(disruption.name);
        const tarnwick::testing::DataSource& spare =
            disruption.server == tarnwick::testing::Server::Postgres ? pgSpare : mariaSpare;
        const std::string alias = "badday";
        const std::string table = uniqueName("tw_badday"), copied = uniqueName("tw_badday_t");
        zelk::test_support::runStatements(*openConnection(spare),
                                          {"create table " + table + " (id integer primary key, label varchar(20))",
                                           "create table " + copied + " (id integer primary key, label varchar(20))"});
        engine_->AddDbAlias(alias, "", spare.name, spare.user, spare.password);
        const std::string into = "insert into [" + alias + "]." + table;
        EXPECT_EQ(engine_->SQLWrite(into + " values (1, 'first')"), 1);
        const auto adoWrite = [&](int id) {
            engine_->GetDbAlias(alias)->GetConnection()->execute(
                "insert into " + table + " values (" + std::to_string(id) + ", 'saved')", nullptr,
                ado::adExecuteNoRecords);
        };
        adoWrite(2);

        disruption.strike(spare);
        EXPECT_EQ(failureOf([&] { EXPECT_EQ(engine_->SQLWrite(into + " values (3, 'routed')"), 1); }), std::nullopt);
        disruption.strike(spare);
        EXPECT_EQ(failureOf([&] { adoWrite(4); }), std::nullopt);
        disruption.strike(spare);
        std::int32_t task = zelk::kTaskInsert, updated = 0, inserted = 0, deleted = 0;
        EXPECT_EQ(failureOf([&] {
                      engine_->TransferData("[lite]." + source + "(*id, label)",
                                            "[" + alias + "]." + copied + "(*id, label)", task, updated, inserted,
                                            deleted);
                  }),
                  std::nullopt);
        disruption.strike(spare);
        EXPECT_EQ(failureOf([&] { EXPECT_EQ(engine_->SQLWrite(into + " values (5, 'after all')"), 1); }), std::nullopt);

        const auto check = openConnection(spare);
        EXPECT_EQ(idsOf(spare, table), (Rows{{"1"}, {"2"}, {"3"}, {"4"}, {"5"}}));
        EXPECT_EQ(sourceRows(*check, "select count(*), count(distinct id) from " + copied),
                  (Rows{{std::to_string(kTransferRows), std::to_string(kTransferRows)}}));
        zelk::test_support::runStatements(*check, {"drop table " + table, "drop table " + copied});
        engine_->RemoveDbAlias(alias);
    }
}
