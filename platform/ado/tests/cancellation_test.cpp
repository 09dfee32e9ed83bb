// Statements interrupted from another thread, on every provider and driver.
#include "ado/cancellation.h"
#include "ado/ado_error.h"
#include "ado/connection.h"
#include "ado/read_ahead_cursor.h"
#include "ado/recordset.h"
#include "connection_sources.h"
#include "event_log.h"
#include "raised_error.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

namespace {

using ado::testing::Source;
using namespace std::chrono_literals;

// A statement that runs for minutes unless it is interrupted.
std::string longStatement(Source source) {
    switch (source) {
    case Source::Postgres: return "SELECT pg_sleep(300)";
    case Source::MariaDb:
        // SLEEP() ends without an error when killed, and recursion stops after 1000 rounds
        return "SELECT count(*) FROM seq_1_to_1000000 a, seq_1_to_1000000 b";
    default:
        return "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 2000000000) "
               "SELECT count(*) FROM c";
    }
}

class CancellationTest : public ::testing::TestWithParam<Source> {};

// What the statement thread shares with the test. The thread owns a reference, so that a test
// that gives up on a hung statement may leave the thread behind.
struct StatementRun {
    std::shared_ptr<ado::Connection> connection;
    std::shared_ptr<ado::Cancellation> cancellation = std::make_shared<ado::Cancellation>();
    std::int32_t runError = 0;
    std::int32_t nextError = 0;
    tarnwick::testing::EventLog log;
};

// Far beyond what any driver needs: only a hang reaches them, and then the test fails rather
// than wait for ever.
constexpr auto kStartBound = 60s;
constexpr auto kEndBound = 60s;

// Whether Cancel is repeated until the work ends, so that a statement about to start is reached
// too, or made once only, as soon as the work has started.
enum class Repeat { UntilEnded, No };

// Runs work on a thread of its own under the run's cancellation; once started() holds (or the
// work ended) notes "Cancel" and cancels, as often as repeat says. False when the work still
// runs endBound later: the thread is left behind.
bool cancelOnceStarted(const std::shared_ptr<StatementRun>& state, std::function<void(StatementRun&)> work,
                       const std::function<bool()>& started, std::chrono::steady_clock::duration endBound = kEndBound,
                       Repeat repeat = Repeat::UntilEnded) {
    std::promise<void> endedPromise;
    std::future<void> ended = endedPromise.get_future();
    std::thread worker([state, work = std::move(work), endedPromise = std::move(endedPromise)]() mutable {
        {
            ado::CancellationScope scope(state->cancellation);
            work(*state);
        }
        endedPromise.set_value();
    });
    const auto startBy = std::chrono::steady_clock::now() + kStartBound;
    // no pause between the looks, so that Cancel comes the moment the work starts
    while (!started() && ended.wait_for(0s) != std::future_status::ready &&
           std::chrono::steady_clock::now() < startBy) {
        std::this_thread::yield();
    }
    state->log.note("Cancel");
    const auto endBy = std::chrono::steady_clock::now() + endBound;
    if (repeat == Repeat::No) {
        state->cancellation->cancel();
        ended.wait_until(endBy);
    } else {
        do state->cancellation->cancel();
        while (ended.wait_for(50ms) != std::future_status::ready && std::chrono::steady_clock::now() < endBy);
    }
    if (ended.wait_for(0s) != std::future_status::ready) {
        worker.detach();
        return false;
    }
    worker.join();
    return true;
}

// The run's statements were cancelled, said in the connection's Errors, and the connection
// serves the statements of a later call.
void expectCancelledAndServing(StatementRun& state) {
    EXPECT_EQ(state.runError, ado::error::adErrOperationCancelled);
    EXPECT_TRUE(state.cancellation->stoppedStatement());
    ASSERT_EQ(state.connection->errors().count(), 1u);
    EXPECT_EQ(state.connection->errors().item(0).number, ado::error::adErrOperationCancelled);
    auto rows = state.connection->execute("SELECT 42");
    EXPECT_EQ(rows->fields()[0].value().toInt32(), 42);
}

std::string endBoundText() {
    return std::to_string(std::chrono::duration_cast<std::chrono::seconds>(kEndBound).count()) + " s";
}

// A recordset read forward only runs its query as it opens: the open is the statement that
// Cancel stops too, whether the provider works on it when the query is sent or at the first row.
using StatementWay = std::function<void(const std::shared_ptr<ado::Connection>&, const std::string&)>;

const std::vector<std::pair<std::string, StatementWay>>& statementWays() {
    static const std::vector<std::pair<std::string, StatementWay>> ways = {
        {"execute",
         [](const std::shared_ptr<ado::Connection>& connection, const std::string& sql) { connection->execute(sql); }},
        {"forward-only open",
         [](const std::shared_ptr<ado::Connection>& connection, const std::string& sql) {
             auto rows = ado::Recordset::create();
             rows->setCursorLocation(ado::adUseServer);
             rows->setCursorType(ado::adOpenForwardOnly);
             rows->open(sql, connection);
         }},
    };
    return ways;
}

TEST_P(CancellationTest, CancelInterruptsTheRunningStatementAndRefusesTheNext) {
    ADO_REQUIRE_DATABASE(db, GetParam());
    for (const auto& [name, way] : statementWays()) {
        SCOPED_TRACE(name);
        auto state = std::make_shared<StatementRun>();
        state->connection = db.connect();
        bool started = false;
        const bool ended = cancelOnceStarted(
            state,
            [way = way, statement = longStatement(GetParam())](StatementRun& run) {
                run.runError = raisedErrorNumber([&] { way(run.connection, statement); });
                run.log.note("statement ended");
                run.nextError = raisedErrorNumber([&] { run.connection->execute("SELECT 1"); });
            },
            [&] { return started = state->cancellation->statementRunning(); });
        if (!ended) FAIL() << "the statement still runs " << endBoundText() << " after Cancel";
        ASSERT_TRUE(started) << "the statement ended before it was cancelled";
        // the statement runs for minutes unless interrupted: its ending after Cancel with the
        // cancellation shows that Cancel stopped it
        EXPECT_EQ(state->log.events(), (std::vector<std::string>{"Cancel", "statement ended"}));
        EXPECT_EQ(state->nextError, ado::error::adErrOperationCancelled);
        expectCancelledAndServing(*state);
    }
}

INSTANTIATE_TEST_SUITE_P(Sources, CancellationTest,
                         ::testing::Values(Source::Desktop, Source::OdbcSqlite, Source::Postgres, Source::MariaDb),
                         [](const auto& info) { return ado::testing::sourceName(info.param); });

// A query whose first rows come at once and whose last one only after minutes.
std::string slowLastRowQuery(Source source) {
    if (source == Source::Postgres)
        return "SELECT g, CASE WHEN g = 100000 THEN pg_sleep(300)::text END FROM generate_series(1, 100000) g";
    return "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 2000000000) "
           "SELECT x FROM c WHERE x = 1 OR x = 2000000000";
}

using ForwardReading = std::function<void(const std::shared_ptr<ado::Connection>&, const std::string& query,
                                          tarnwick::testing::EventLog&)>;

// Reads the query's rows to the end, noting "first row" once the first one is there.
const std::vector<std::pair<std::string, ForwardReading>>& forwardReadings() {
    static const std::vector<std::pair<std::string, ForwardReading>> readings = {
        {"forward-only recordset",
         [](const std::shared_ptr<ado::Connection>& connection, const std::string& query,
            tarnwick::testing::EventLog& log) {
             auto rows = ado::Recordset::create();
             rows->setCursorLocation(ado::adUseServer);
             rows->setCursorType(ado::adOpenForwardOnly);
             rows->open(query, connection);
             log.note("first row");
             while (!rows->eof()) rows->moveNext();
         }},
        {"cursor read ahead",
         [](const std::shared_ptr<ado::Connection>& connection, const std::string& query,
            tarnwick::testing::EventLog& log) {
             ado::ReadAheadCursor rows(connection->openForwardCursor(query), 1, 1);
             if (!rows.moveNext()) return;
             log.note("first row");
             while (rows.moveNext()) {
             }
         }},
    };
    return readings;
}

// The providers that read a query's rows as the cursor moves. The MariaDB and SQLite3 ODBC
// drivers hold the whole result once the query ran: there the open is what takes long.
class ForwardFetchCancellationTest : public ::testing::TestWithParam<Source> {};

TEST_P(ForwardFetchCancellationTest, CancelStopsTheFetchOfARowThatTakesLong) {
    ADO_REQUIRE_DATABASE(db, GetParam());
    for (const auto& [name, read] : forwardReadings()) {
        SCOPED_TRACE(name);
        auto state = std::make_shared<StatementRun>();
        state->connection = db.connect();
        const auto firstRowRead = [&] {
            const auto events = state->log.events();
            return std::find(events.begin(), events.end(), "first row") != events.end();
        };
        const bool ended = cancelOnceStarted(
            state,
            [read = read, query = slowLastRowQuery(GetParam())](StatementRun& run) {
                run.runError = raisedErrorNumber([&] { read(run.connection, query, run.log); });
                run.log.note("read ended");
            },
            firstRowRead);
        if (!ended) FAIL() << "the fetch still runs " << endBoundText() << " after Cancel";
        // the last row comes after minutes: the read ending after Cancel shows that the fetch
        // was stopped
        EXPECT_EQ(state->log.events(), (std::vector<std::string>{"first row", "Cancel", "read ended"}));
        expectCancelledAndServing(*state);
    }
}

INSTANTIATE_TEST_SUITE_P(Sources, ForwardFetchCancellationTest, ::testing::Values(Source::Desktop, Source::Postgres),
                         [](const auto& info) { return ado::testing::sourceName(info.param); });

// The COPY read of the query, ahead on a thread of its own or on the reader's, to the end of the
// side or to its first row: it notes the first row and the read's end.
std::function<void(StatementRun&)> copyRead(std::string query, bool ahead, bool wholeSide) {
    return [query = std::move(query), ahead, wholeSide](StatementRun& run) {
        run.runError = raisedErrorNumber([&] {
            std::string whyNot;
            std::unique_ptr<ado::ForwardCursor> cursor = run.connection->openCopyCursor(query, whyNot);
            if (!cursor) {
                run.log.note("no COPY cursor: " + whyNot);
                return;
            }
            if (ahead) cursor = std::make_unique<ado::ReadAheadCursor>(std::move(cursor), 1, 1);
            if (!cursor->moveNext()) return;
            run.log.note("first row");
            while (wholeSide && cursor->moveNext()) {
            }
        });
        run.log.note("read ended");
    };
}

// A COPY whose server works out its whole result before it sends the first row: the rows are
// ordered by a key that takes minutes for one of a million rows, as the sort of a large side
// takes long. Cancel ends the read at once through the client library's own cancel, also on
// the thread that reads ahead; the read ends as cancelled, never as if it had read every row,
// and the session it read on is closed, not lent to the next read, which reads all its rows.
TEST(CopyCancellationTest, CancelEndsACopyReadWhileTheServerStillWorksOutItsFirstRow) {
    ADO_REQUIRE_DATABASE(db, Source::Postgres);
    // a column named for this run finds the read's server process
    const std::string marker = tarnwick::testing::uniqueName("sorting_long");
    const std::string query = "SELECT g, 1 AS " + marker +
                              " FROM generate_series(1, 1000000) g "
                              "ORDER BY CASE WHEN g = 500000 THEN pg_sleep(300)::text END, g";
    for (const bool ahead : {false, true}) {
        SCOPED_TRACE(ahead ? "read ahead" : "read on the reader's thread");
        auto state = std::make_shared<StatementRun>();
        state->connection = db.connect();
        // the query would run for minutes: a few seconds only bound the wait for a read that
        // Cancel did not reach
        const bool ended = cancelOnceStarted(
            state, copyRead(query, ahead, true), [&] { return state->cancellation->statementRunning(); }, 5s);
        if (!ended) FAIL() << "the COPY read still runs 5 s after Cancel";
        EXPECT_EQ(state->log.events(), (std::vector<std::string>{"Cancel", "read ended"}));
        expectCancelledAndServing(*state);

        std::string whyNot;
        auto next = state->connection->openCopyCursor("SELECT g FROM generate_series(1, 3000) g ORDER BY g", whyNot);
        ASSERT_TRUE(next) << whyNot;
        int rows = 0;
        while (next->moveNext()) ++rows;
        EXPECT_EQ(rows, 3000);
        const auto stillRunning = [&] {
            return state->connection
                ->execute("SELECT count(*) FROM pg_stat_activity WHERE query LIKE 'COPY (%" + marker +
                          "%' AND pid <> pg_backend_pid()")
                ->fields()[0]
                .value()
                .toInt64();
        };
        for (int wait = 0; wait < 100 && stillRunning() > 0; ++wait) std::this_thread::sleep_for(20ms);
        EXPECT_EQ(stillRunning(), 0) << "the session of the cancelled read is closed";
    }
}

// One Cancel, made the moment the first move's statement begins (before the move reaches the
// COPY, or while it waits for the server's answer), ends the read as cancelled, on the reader's
// thread and on the thread that reads ahead: no later Cancel covers for one that came before
// the move waited. Rounds, as the moment falls now before and now after the move's start.
TEST(CopyCancellationTest, OneCancelAsTheFirstMoveBeginsEndsTheRead) {
    ADO_REQUIRE_DATABASE(db, Source::Postgres);
    const std::string query =
        "SELECT g FROM generate_series(1, 1000000) g "
        "ORDER BY CASE WHEN g = 500000 THEN pg_sleep(300)::text END, g";
    for (const bool ahead : {false, true}) {
        for (int round = 0; round < 4; ++round) {
            SCOPED_TRACE(std::string(ahead ? "read ahead" : "read on the reader's thread") + ", round " +
                         std::to_string(round));
            auto state = std::make_shared<StatementRun>();
            state->connection = db.connect();
            const bool ended = cancelOnceStarted(
                state, copyRead(query, ahead, false), [&] { return state->cancellation->statementRunning(); },
                kEndBound, Repeat::No);
            if (!ended) FAIL() << "the COPY read still runs " << endBoundText() << " after one Cancel";
            EXPECT_EQ(state->log.events(), (std::vector<std::string>{"Cancel", "read ended"}));
            expectCancelledAndServing(*state);
        }
    }
}

// The thread that reads ahead runs its fetch while the reader's own thread runs another
// statement under the same cancellation: that statement's end leaves the fetch within Cancel's
// reach.
TEST(ReadAheadCancellationTest, CancelReachesTheFetchWhileTheReaderRanAnotherStatement) {
    ADO_REQUIRE_DATABASE(db, Source::Desktop);
    auto state = std::make_shared<StatementRun>();
    state->connection = db.connect();
    const auto other = db.connect();
    const bool ended = cancelOnceStarted(
        state,
        [other, query = slowLastRowQuery(Source::Desktop)](StatementRun& run) {
            run.runError = raisedErrorNumber([&] {
                ado::ReadAheadCursor rows(run.connection->openForwardCursor(query), 1, 1);
                if (!rows.moveNext()) return;
                // the last row's fetch has begun on the reading thread
                while (!run.cancellation->statementRunning()) std::this_thread::yield();
                other->execute("SELECT 1");
                run.log.note("other statement ran");
                while (rows.moveNext()) {
                }
            });
            run.log.note("read ended");
        },
        [&] {
            const auto events = state->log.events();
            return std::find(events.begin(), events.end(), "other statement ran") != events.end();
        });
    if (!ended) FAIL() << "the fetch still runs " << endBoundText() << " after Cancel";
    EXPECT_EQ(state->log.events(), (std::vector<std::string>{"other statement ran", "Cancel", "read ended"}));
    expectCancelledAndServing(*state);
}

TEST(CancellationScopeTest, OnlyTheThreadsOwnStatementsInsideTheScopeAreRefused) {
    ADO_REQUIRE_DATABASE(db, Source::Desktop);
    auto connection = db.connect();
    auto cancellation = std::make_shared<ado::Cancellation>();
    cancellation->cancel();
    EXPECT_FALSE(cancellation->stoppedStatement());
    {
        ado::CancellationScope scope(cancellation);
        EXPECT_EQ(raisedErrorNumber([&] { connection->execute("SELECT 1"); }), ado::error::adErrOperationCancelled);
        std::async(std::launch::async, [&] {
            EXPECT_EQ(connection->execute("SELECT 2")->fields()[0].value().toInt32(), 2);
        }).get();
    }
    EXPECT_TRUE(cancellation->stoppedStatement());
    EXPECT_EQ(connection->execute("SELECT 3")->fields()[0].value().toInt32(), 3);
}

TEST(CancellationScopeTest, AStatementThatCompletedKeepsItsOutcome) {
    ADO_REQUIRE_DATABASE(db, Source::Desktop);
    auto connection = db.connect();
    connection->execute("CREATE TABLE t (v INTEGER)");
    auto cancellation = std::make_shared<ado::Cancellation>();
    ado::CancellationScope scope(cancellation);
    std::int64_t affected = 0;
    connection->execute("INSERT INTO t VALUES (1)", &affected);
    cancellation->cancel();  // nothing runs now
    EXPECT_EQ(affected, 1);
    EXPECT_FALSE(cancellation->stoppedStatement());
}

}  // namespace
