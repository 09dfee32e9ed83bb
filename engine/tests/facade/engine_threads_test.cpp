// Two engine objects used at the same time from two threads: each runs its own mix of reads,
// comparisons and writes on an alias of the same database, and every result is right.

#include "export_test_support.h"
#include "sync_test_support.h"

#include "ado/recordset.h"
#include "automation/collection.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <thread>

namespace {

using zelk::test_support::EngineFixture;
using zelk::test_support::Server;

// Checks that engine objects give right results under threads, on the servers listed at the end.
// The first test builds two workers on the test thread, each with its own engine, aliases and
// tables, then lets run() drive both at once; failures gather in each worker and are judged after
// the join. The second test fills two tables that differ in known rows, transfers one into the
// other and compares them again.
constexpr int kOperations = 200;
constexpr int kRows = 12;

// Used by one thread alone while run() is going, so it needs no lock. The tables source and same
// hold equal rows that run() only reads; target starts empty and takes the inserts.
struct Worker {
    std::shared_ptr<zelk::Tarnwick> engine;
    std::shared_ptr<ado::Connection> connection;
    std::string source, same, target;
    std::vector<std::string> failures;
};

void makeTable(ado::Connection& connection, const std::string& table, int rows) {
    connection.execute("create table " + table + " (id int primary key, v int)", nullptr, ado::adExecuteNoRecords);
    for (int id = 1; id <= rows; ++id)
        connection.execute(
            "insert into " + table + " values (" + std::to_string(id) + ", " + std::to_string(id * 7) + ")", nullptr,
            ado::adExecuteNoRecords);
}

std::int64_t countOf(zelk::Tarnwick& engine, const std::string& table) {
    std::string query = "select count(*) from [db]." + table;
    auto rows = engine.SQLRead(query);
    const std::int64_t count = rows->fields().item(0).value().toInt64();
    rows->close();
    return count;
}

// Writes a row, reads the count back, or compares two equal tables, in turn.
void run(Worker& worker) {
    int written = 0;
    for (int i = 0; i < kOperations; ++i) {
        const std::string step = "step " + std::to_string(i) + ": ";
        try {
            // Five steps make a round: insert, count, insert, count, compare. In the first round
            // the counts must be 1 and 2, so each count checks the insert just before it.
            switch (i % 5) {
            case 0:
            case 2: {
                // Raised before the insert, so ids start at 1; an insert that fails also makes the
                // later counts differ.
                ++written;
                std::string insert = "insert into [db]." + worker.target + " (id, v) values (" +
                                     std::to_string(written) + ", " + std::to_string(written) + ")";
                if (worker.engine->SQLWrite(insert) != 1) worker.failures.push_back(step + "the insert wrote no row");
                break;
            }
            case 1:
            case 3:
                if (countOf(*worker.engine, worker.target) != written)
                    worker.failures.push_back(step + "the count is not " + std::to_string(written));
                break;
            default: {
                const auto result = worker.engine->CompareData("[db]." + worker.source + "(*id, v)",
                                                               "[other]." + worker.same + "(*id, v)");
                // The count is tested first, so item(1), the first entry, is read only when there
                // is one.
                if (result->count() != 1 || result->item(1).toString() != "No difference found.")
                    worker.failures.push_back(step + "the comparison found a difference");
            }
            }
        } catch (const automation::EngineError& error) {
            // Caught inside the loop, so a failed step is recorded and the next still runs.
            // Leaving run() on the second thread, the exception would end the whole process.
            worker.failures.push_back(step + error.description());
        }
    }
}

class EngineThreads : public ::testing::TestWithParam<Server> {
protected:
    EngineFixture fixture_;
};

TEST_P(EngineThreads, TwoEngineObjectsOnTwoThreadsGetEveryResultRight) {
    TARNWICK_REQUIRE_SOURCE(source, GetParam());
    std::array<Worker, 2> workers;
    for (auto& worker : workers) {
        const std::string number = std::to_string(&worker - workers.data());
        worker.engine = fixture_.makeEngine();
        worker.connection = zelk::test_support::aliasTestDatabase(*worker.engine, source, "db");
        zelk::test_support::aliasTestDatabase(*worker.engine, source, "other");
        worker.source = zelk::test_support::uniqueName("tw_thr_s" + number);
        worker.same = zelk::test_support::uniqueName("tw_thr_c" + number);
        worker.target = zelk::test_support::uniqueName("tw_thr_t" + number);
        makeTable(*worker.connection, worker.source, kRows);
        makeTable(*worker.connection, worker.same, kRows);
        makeTable(*worker.connection, worker.target, 0);
    }
    // The test thread runs the other worker itself, so the two overlap; the join must come before
    // the second worker's failures are read.
    std::thread second([&] { run(workers[1]); });
    run(workers[0]);
    second.join();
    for (auto& worker : workers) {
        EXPECT_EQ(worker.failures, std::vector<std::string>{});
        // Two steps of each five insert, so 200 operations leave 80 rows. The formula is exact
        // because kOperations is a multiple of 5.
        EXPECT_EQ(countOf(*worker.engine, worker.target), kOperations * 2 / 5);
        for (const auto& table : {worker.source, worker.same, worker.target})
            worker.connection->execute("drop table " + table, nullptr, ado::adExecuteNoRecords);
    }
}

// Rows of (id, v) with ids first..last, v as given, in statements of a thousand rows.
void addRows(ado::Connection& connection, const std::string& table, int first, int last,
             const std::function<int(int)>& value) {
    // Ids 1 to 2990 go in as 1-1000, 1001-2000 and 2001-2990, the last cut short by the min; with
    // last below first nothing is executed.
    for (int from = first; from <= last; from += 1000) {
        std::string insert = "insert into " + table + " values ";
        for (int id = from; id <= std::min(last, from + 999); ++id)
            insert += (id == from ? "(" : ", (") + std::to_string(id) + ", " + std::to_string(value(id)) + ")";
        connection.execute(insert, nullptr, ado::adExecuteNoRecords);
    }
}

// A transfer whose differing rows fill several parts: on a server target they are written on a
// thread of their own while the walk goes on, and the target ends as the source is.
TEST_P(EngineThreads, ATransferWrittenWhileItsWalkGoesOnEndsRight) {
    TARNWICK_REQUIRE_SOURCE(source, GetParam());
    constexpr int kSourceRows = 3000, kTargetRows = 2990;  // 2,243 differing rows: two parts
    const auto engine = fixture_.makeEngine();
    const auto connection = zelk::test_support::aliasTestDatabase(*engine, source, "db");
    zelk::test_support::aliasTestDatabase(*engine, source, "other");
    const std::string from = zelk::test_support::uniqueName("tw_thr_ps"),
                      to = zelk::test_support::uniqueName("tw_thr_pt");
    for (const auto& table : {from, to})
        connection->execute("create table " + table + " (id int primary key, v int)", nullptr, ado::adExecuteNoRecords);
    addRows(*connection, from, 1, kSourceRows, [](int id) { return id * 7; });
    // Every fourth id already holds the source's value; the others hold -id, which never equals id
    // * 7 for ids from 1 up, so they must be updated.
    addRows(*connection, to, 1, kTargetRows, [](int id) { return id % 4 == 0 ? id * 7 : -id; });

    // The counts start at -1, so one that the call left untouched could not pass the checks below.
    std::int32_t task = 3, updated = -1, inserted = -1, deleted = -1;
    engine->TransferData("[db]." + from + "(*id, v)", "[other]." + to + "(*id, v)", task, updated, inserted, deleted);
    // 2990 / 4 rounds down to 747 equal rows, which leaves 2243 to update; ids 2991 to 3000 are
    // the 10 inserts.
    EXPECT_EQ(updated, kTargetRows - kTargetRows / 4);
    EXPECT_EQ(inserted, kSourceRows - kTargetRows);
    const auto result = engine->CompareData("[db]." + from + "(*id, v)", "[other]." + to + "(*id, v)");
    ASSERT_EQ(result->count(), 1u);
    EXPECT_EQ(result->item(1).toString(), "No difference found.");
    for (const auto& table : {from, to}) connection->execute("drop table " + table, nullptr, ado::adExecuteNoRecords);
}

INSTANTIATE_TEST_SUITE_P(Databases, EngineThreads, ::testing::Values(Server::Sqlite, Server::Postgres, Server::MariaDb),
                         [](const auto& info) { return tarnwick::testing::serverName(info.param); });

}  // namespace
