// Statements interrupted from another thread, on every provider and driver.
#include "ado/cancellation.h"
#include "ado/ado_error.h"
#include "ado/connection.h"
#include "ado/recordset.h"
#include "connection_sources.h"
#include "event_log.h"
#include "raised_error.h"

#include <gtest/gtest.h>

#include <chrono>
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

TEST_P(CancellationTest, CancelInterruptsTheRunningStatementAndRefusesTheNext) {
    ADO_REQUIRE_DATABASE(db, GetParam());
    auto state = std::make_shared<StatementRun>();
    state->connection = db.connect();
    std::promise<void> endedPromise;
    std::future<void> ended = endedPromise.get_future();
    std::thread worker(
        [state, statement = longStatement(GetParam()), endedPromise = std::move(endedPromise)]() mutable {
            {
                ado::CancellationScope scope(state->cancellation);
                state->runError = raisedErrorNumber([&] { state->connection->execute(statement); });
                state->log.note("statement ended");
                state->nextError = raisedErrorNumber([&] { state->connection->execute("SELECT 1"); });
            }
            endedPromise.set_value();
        });
    const auto startBy = std::chrono::steady_clock::now() + kStartBound;
    while (!state->cancellation->statementRunning() && ended.wait_for(1ms) != std::future_status::ready &&
           std::chrono::steady_clock::now() < startBy) {
    }
    const bool started = state->cancellation->statementRunning();
    state->log.note("Cancel");
    const auto endBy = std::chrono::steady_clock::now() + kEndBound;
    do state->cancellation->cancel();
    while (ended.wait_for(50ms) != std::future_status::ready && std::chrono::steady_clock::now() < endBy);
    if (ended.wait_for(0s) != std::future_status::ready) {
        worker.detach();
        FAIL() << "the statement still runs " << std::chrono::duration_cast<std::chrono::seconds>(kEndBound).count()
               << " s after Cancel";
    }
    worker.join();
    ASSERT_TRUE(started) << "the statement ended before it was cancelled";
    // the statement runs for minutes unless interrupted: its ending after Cancel with the
    // cancellation shows that Cancel stopped it
    EXPECT_EQ(state->log.events(), (std::vector<std::string>{"Cancel", "statement ended"}));
    EXPECT_EQ(state->runError, ado::error::adErrOperationCancelled);
    EXPECT_EQ(state->nextError, ado::error::adErrOperationCancelled);
    EXPECT_TRUE(state->cancellation->stoppedStatement());
    ASSERT_EQ(state->connection->errors().count(), 1u);
    EXPECT_EQ(state->connection->errors().item(0).number, ado::error::adErrOperationCancelled);

    // the connection serves the statements of a later call
    auto rows = state->connection->execute("SELECT 42");
    EXPECT_EQ(rows->fields()[0].value().toInt32(), 42);
}

INSTANTIATE_TEST_SUITE_P(Sources, CancellationTest,
                         ::testing::Values(Source::Desktop, Source::OdbcSqlite, Source::Postgres, Source::MariaDb),
                         [](const auto& info) { return ado::testing::sourceName(info.param); });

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
