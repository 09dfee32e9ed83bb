// The COPY road into PostgreSQL while its sender thread sends one group and the reading side
// encodes the next: groups by bytes, committed several to a transaction up to the commit count;
// refusals of the server in several groups and transactions, the COPY session lost midway, a
// row set that COPY cannot carry between others, a row larger than a group. Every row ends
// written once or refused and logged, and what is counted as written is exactly what the
// destination holds.

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "transfer_roads.h"
#include "transfer_test_support.h"
#include "vumo/vumo.h"

namespace vumo::testing {
namespace {

constexpr int kRows = 6000;

class OverlappedCopy : public ::testing::Test, public TransferFixture {
protected:
    void SetUp() override {
        useFreshFiles();
        OPEN_SIDE(source_, Server::Sqlite);
        OPEN_SIDE(target_, Server::Postgres);
        // A COPY every 1,000 rows: six groups, one sent while the next is read.
        openOnly(Road::Copy, 1000);
        from_ = source_.table("overlap_src");
        to_ = target_.table("overlap_dst");
        ASSERT_TRUE(createFixture(source_.conn(), source_.dialect, from_, kRows, false));
        ASSERT_TRUE(createEmptyFixture(target_.conn(), target_.dialect, to_));
    }
    void TearDown() override {
        VumoSetCancelCheck(nullptr);
        roadSettings() = RoadSettings{};
        closeFiles();
    }

    // condition: a WHERE clause, or nothing
    Moved transfer(const std::string& condition = "") {
        return transferColumns(arrayColumnList(source_.dialect), condition);
    }
    Moved transferColumns(const std::string& columns, const std::string& condition = "") {
        Moved moved;
        moved.result = TransferData(insertStatement(to_, columns).c_str(), target_.conn(),
                                    ("SELECT " + columns + " FROM " + from_ + condition + " ORDER BY id").c_str(),
                                    source_.conn(), &moved.ok, &moved.bad);
        return moved;
    }

    size_t targetRows() { return readRows(target_.conn(), "SELECT id FROM " + to_).size(); }
    size_t distinctTargetKeys() { return readRows(target_.conn(), "SELECT DISTINCT id FROM " + to_).size(); }
    // The transactions that wrote the destination's rows, as the server tells them apart.
    size_t targetTransactions() { return readRows(target_.conn(), "SELECT DISTINCT xmin::text FROM " + to_).size(); }
    ::testing::AssertionResult sameAsSource(const std::string& columns) {
        return sameRows(source_.conn(), "SELECT " + columns + " FROM " + from_ + " ORDER BY id", target_.conn(),
                        "SELECT " + columns + " FROM " + to_ + " ORDER BY id", columns);
    }

    Side source_, target_;
    std::string from_, to_;
};

// Keys the destination holds already, in the second, the fourth and the last transaction (two
// COPYs each): the COPYs that carry them are refused while the next ones are on their way, and
// roll back their transactions; those rows go again by statement, and the three rows alone are
// refused, logged with the server's reason.
TEST_F(OverlappedCopy, TakenKeysInSeveralGroupsAreTheOnlyBadRows) {
    for (const char* id : {"1250", "3001", "6000"})
        ASSERT_TRUE(executeSql(target_.conn(), "INSERT INTO " + to_ + " (id, name) VALUES (" + id + ", 'taken')"));
    ASSERT_EQ(OpenLogFile(path("taken.log").c_str()), 0);
    ASSERT_EQ(SetLogFields("id"), 0);
    ASSERT_EQ(OpenOkRecordFile(path("ok.xml").c_str(), "id"), 0);

    const Moved moved = transfer();
    ASSERT_GE(moved.result, 0) << lastSqlError(target_.conn());
    closeFiles();
    EXPECT_EQ(moved.ok, kRows - 3);
    EXPECT_EQ(moved.bad, 3);
    EXPECT_EQ(targetRows(), static_cast<size_t>(kRows)) << "each key once";
    EXPECT_EQ(distinctTargetKeys(), static_cast<size_t>(kRows));
    // the second and fourth transactions' refusals roll back the third and fifth, sent meanwhile
    EXPECT_EQ(lastRoadUse().copied, 1000) << "the first transaction alone keeps to COPY";
    EXPECT_EQ(lastRoadUse().copied + lastRoadUse().parameterArrays, kRows - 3);
    EXPECT_EQ(occurrences(fileText(path("ok.xml")), "<z:row "), static_cast<size_t>(kRows - 3));
    const std::string log = fileText(path("taken.log"));
    EXPECT_EQ(occurrences(log, "\r\n"), 3u) << log;
    EXPECT_EQ(occurrences(log, "duplicate key value"), 3u) << log;
    for (const char* id : {"1250", "3001", "6000"})
        EXPECT_NE(log.find(std::string(id) + " -- ERROR: duplicate key value"), std::string::npos) << log;
}

// The server ends the COPY session while the third transaction is read, once the session has
// gone idle after a COMMIT's answer (a session lost while a commit is under way ends the
// transfer: commit_in_doubt_test.cpp): the road closes, the rows the session did not commit go
// by statement, and every row arrives once. The session is told apart before the first row
// set, when the last thing it ran is the read of the table's columns (between transactions it
// shows its COMMIT).
int32_t lostChannel = -1;
std::string lostTable;
std::string writerSession;
std::optional<std::string> copySession;
int checksSeen = 0;
bool sessionEnded = false;

int32_t endTheCopySessionAtTheFifthRowSet() {
    ++checksSeen;
    if (checksSeen == 1) {
        const Rows found =
            readRows(lostChannel, "SELECT pid FROM pg_stat_activity WHERE pid <> pg_backend_pid() AND pid <> " +
                                      writerSession + " AND query LIKE '%" + lostTable + "%'");
        if (found.size() == 1) copySession = found[0][0];
    }
    if (checksSeen != 5 || !copySession) return 0;
    // The reading waits here, and so does the next transaction: the session goes idle once the
    // server has answered the COMMIT of the one before, and its next statement is a BEGIN.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!sessionEnded && std::chrono::steady_clock::now() < until) {
        const Rows ended =
            readRows(lostChannel, "SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE pid = " + *copySession +
                                      " AND state = 'idle'");
        sessionEnded = ended.size() == 1 && ended[0][0] && (*ended[0][0] == "1" || *ended[0][0] == "t");
        if (!sessionEnded) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return 0;
}

TEST_F(OverlappedCopy, ASessionLostMidwayLeavesTheRestToStatements) {
    TARNWICK_REQUIRE_SOURCE(pg, Server::Postgres);
    OpenChannel watcher(connectionStringFor(pg));
    ASSERT_GE(watcher.handle(), 0) << lastSqlError(-1);
    lostChannel = watcher.handle();
    lostTable = to_;
    const Rows writer = readRows(target_.conn(), "SELECT pg_backend_pid()");
    ASSERT_EQ(writer.size(), 1u);
    writerSession = *writer[0][0];
    copySession.reset();
    checksSeen = 0;
    sessionEnded = false;
    ASSERT_EQ(VumoSetCancelCheck(endTheCopySessionAtTheFifthRowSet), 0);
    ASSERT_EQ(OpenOkRecordFile(path("ok.xml").c_str(), "id"), 0);

    const Moved moved = transfer();
    VumoSetCancelCheck(nullptr);
    closeFiles();
    ASSERT_TRUE(sessionEnded) << "the COPY session was found and ended";
    EXPECT_EQ(moved.result, kRows) << lastSqlError(target_.conn());
    EXPECT_EQ(moved.ok, kRows);
    EXPECT_EQ(moved.bad, 0);
    EXPECT_EQ(targetRows(), static_cast<size_t>(kRows));
    EXPECT_EQ(distinctTargetKeys(), static_cast<size_t>(kRows));
    const RoadUse use = lastRoadUse();
    EXPECT_GE(use.copied, 1000) << "the first transaction was written by COPY";
    EXPECT_LT(use.copied, kRows);
    EXPECT_EQ(use.copied + use.parameterArrays, kRows);
    EXPECT_EQ(occurrences(fileText(path("ok.xml")), "<z:row "), static_cast<size_t>(kRows));
}

// A name longer than its column in the middle of the fourth group: COPY cannot carry it, so the
// groups before it are settled, its row set goes by statement, and COPY takes up the rest. The
// rows are read through the driver (the escape clause keeps SQLite's own reading away), which
// describes the name as its declared 40 characters and cuts the longer one; SQLite's own
// reading would have widened the column to hold it.
TEST_F(OverlappedCopy, ARowSetCopyCannotCarryGoesByStatementBetweenCopies) {
    ASSERT_TRUE(
        executeSql(source_.conn(), "UPDATE " + from_ + " SET name = '" + std::string(300, 'n') + "' WHERE id = 3600"));
    ASSERT_EQ(OpenLogFile(path("long.log").c_str()), 0);
    const Moved moved = transfer(" WHERE {fn ABS(id)} = id");
    closeFiles();
    ASSERT_GE(moved.result, 0) << lastSqlError(target_.conn());
    EXPECT_EQ(moved.ok + moved.bad, kRows);
    EXPECT_LE(moved.bad, 1) << "at most the row with the long name is refused";
    EXPECT_EQ(targetRows(), static_cast<size_t>(moved.ok));
    EXPECT_EQ(distinctTargetKeys(), static_cast<size_t>(moved.ok));
    const RoadUse use = lastRoadUse();
    EXPECT_EQ(use.copied, kRows - 500) << "every other row set by COPY";
    EXPECT_EQ(use.parameterArrays, 500 - moved.bad);
    EXPECT_EQ(readRows(target_.conn(), "SELECT id FROM " + to_ + " WHERE id IN (3500, 3501, 3999, 4000, 6000)").size(),
              5u);
}

// How the road groups the same 6,000 rows (twelve row sets): COPYs by the bytes of their row
// sets, a transaction committed at the end of the COPY that brings it to the commit count.
struct Grouping {
    const char* name;
    size_t groupBytes;
    int32_t commitRows;
    int64_t copies;
    int64_t transactions;
};
void PrintTo(const Grouping& g, std::ostream* out) { *out << g.name; }

class CopyGrouping : public OverlappedCopy, public ::testing::WithParamInterface<Grouping> {};

TEST_P(CopyGrouping, CommitsWholeGroupsAndCountsOnlyWhatIsCommitted) {
    roadSettings().copyGroupBytes = GetParam().groupBytes;
    roadSettings().rowsPerGroup = GetParam().commitRows;
    ASSERT_EQ(OpenOkRecordFile(path("ok.xml").c_str(), "id"), 0);
    const Moved moved = transfer();
    closeFiles();
    ASSERT_EQ(moved.result, kRows) << lastSqlError(target_.conn());
    EXPECT_EQ(moved.ok, kRows);
    EXPECT_EQ(moved.bad, 0);
    const RoadUse use = lastRoadUse();
    EXPECT_EQ(use.copied, kRows);
    EXPECT_EQ(use.copyGroups, GetParam().copies);
    EXPECT_EQ(use.copyTransactions, GetParam().transactions);
    EXPECT_EQ(targetTransactions(), static_cast<size_t>(GetParam().transactions)) << "as the server committed them";
    EXPECT_EQ(distinctTargetKeys(), static_cast<size_t>(kRows));
    EXPECT_TRUE(sameAsSource(arrayColumnList(source_.dialect)));
    EXPECT_EQ(occurrences(fileText(path("ok.xml")), "<z:row "), static_cast<size_t>(kRows));
}

INSTANTIATE_TEST_SUITE_P(Bytes, CopyGrouping,
                         ::testing::Values(
                             // The row sets' bytes fit one COPY: the commit count is reached at its end, not before.
                             Grouping{"AllRowsInOneCopy", RoadSettings{}.copyGroupBytes, 1000, 1, 1},
                             // A row set fills a COPY: two COPYs reach the commit count.
                             Grouping{"TwoCopiesToATransaction", 1, 1000, 12, 6},
                             // The count is never reached: every COPY goes into one transaction.
                             Grouping{"EveryCopyInOneTransaction", 1, 10000, 12, 1}),
                         [](const ::testing::TestParamInfo<Grouping>& info) { return std::string(info.param.name); });

// Four COPYs to a transaction (sixteen row sets, four transactions), and a key the destination
// holds already in the third COPY of the first transaction, the first of the third and the last
// of the fourth: each refusal rolls its whole transaction back, the COPYs written before it and
// those sent after it into the failed transaction alike. Their rows go again by statement:
// every row arrives once and the three taken keys alone are refused. The second transaction,
// sent while the first was refused, is rolled back and goes by statement after it, so none
// counts as copied.
TEST_F(OverlappedCopy, ARefusedCopyRollsBackItsTransactionAndEveryRowGoesAgainOnce) {
    constexpr int kMoreRows = 8000;
    ASSERT_TRUE(createFixture(source_.conn(), source_.dialect, from_, kMoreRows, false));
    commitEvery(2000);
    const std::vector<const char*> taken = {"1250", "4001", "7999"};
    for (const char* id : taken)
        ASSERT_TRUE(executeSql(target_.conn(), "INSERT INTO " + to_ + " (id, name) VALUES (" + id + ", 'taken')"));
    ASSERT_EQ(OpenLogFile(path("taken.log").c_str()), 0);
    ASSERT_EQ(SetLogFields("id"), 0);
    ASSERT_EQ(OpenOkRecordFile(path("ok.xml").c_str(), "id"), 0);
    ASSERT_EQ(OpenBadRecordFile(path("bad.xml").c_str(), "id"), 0);
    ASSERT_EQ(VumoAdvise(recordProgress), 0);
    progressCalls.clear();

    const Moved moved = transfer();
    closeFiles();
    ASSERT_EQ(moved.result, kMoreRows - 3) << lastSqlError(target_.conn());
    EXPECT_EQ(moved.ok, kMoreRows - 3);
    EXPECT_EQ(moved.bad, 3);
    EXPECT_EQ(targetRows(), static_cast<size_t>(kMoreRows)) << "each key once";
    EXPECT_EQ(distinctTargetKeys(), static_cast<size_t>(kMoreRows));
    const RoadUse use = lastRoadUse();
    // the second transaction, sent while the first was refused, is rolled back and follows it
    EXPECT_EQ(use.copied, 0);
    EXPECT_EQ(use.copyTransactions, 0);
    EXPECT_EQ(use.copyGroups, 0);
    EXPECT_EQ(use.parameterArrays, kMoreRows - 3);
    EXPECT_EQ(occurrences(fileText(path("ok.xml")), "<z:row "), static_cast<size_t>(kMoreRows - 3));
    const std::string bad = fileText(path("bad.xml"));
    EXPECT_EQ(occurrences(bad, "<z:row "), 3u);
    const std::string log = fileText(path("taken.log"));
    EXPECT_EQ(occurrences(log, "\r\n"), 3u) << log;
    for (const char* id : taken) {
        EXPECT_NE(log.find(std::string(id) + " -- ERROR: duplicate key value"), std::string::npos) << log;
        EXPECT_EQ(occurrences(bad, std::string("id='") + id + "'"), 1u) << id;
    }
    // Reported as the rows were counted, row set by row set, each row once.
    ASSERT_FALSE(progressCalls.empty());
    EXPECT_EQ(progressCalls.front(), std::make_pair(kMoreRows, 1));
    EXPECT_EQ(progressCalls.back(), std::make_pair(kMoreRows, 3));
    for (size_t i = 2; i + 1 < progressCalls.size(); ++i) EXPECT_GT(progressCalls[i].first, progressCalls[i - 1].first);
}

// A source without a unique key, whose row 700 comes again first in the second transaction, and
// a key the destination holds already in the first: the first transaction is refused while the
// second one's COPY holds its row 700 uncommitted. The second is rolled back before the first goes
// again by statement (its row 700 would otherwise wait on the second's lock, whose commit only the
// waiting thread asks), and follows it by statement: every row written once, the taken key and
// the repeated row alone refused. A transfer that waits is cut by the session's lock timeout and
// found by the guard, so a regression fails instead of hanging.
TEST_F(OverlappedCopy, ARowRepeatedInTheTransactionAfterARefusedOneDoesNotWaitOnIt) {
    constexpr int kSourceRows = 1500;
    ASSERT_TRUE(createFixture(source_.conn(), source_.dialect, from_, kSourceRows, false));
    const std::string repeated = source_.table("overlap_repeated");
    executeSql(source_.conn(), "DROP TABLE " + repeated);
    // the fixture's columns, as declared, without its key
    const Rows declared = readRows(source_.conn(), "SELECT sql FROM sqlite_master WHERE name = '" + from_ + "'");
    ASSERT_EQ(declared.size(), 1u);
    std::string create = declared[0][0].value_or("");
    const size_t key = create.find(" PRIMARY KEY");
    ASSERT_NE(key, std::string::npos) << create;
    create.erase(key, std::string(" PRIMARY KEY").size());
    create.replace(create.find(from_), from_.size(), repeated);
    create.insert(create.rfind(')'), ", place REAL");
    ASSERT_TRUE(executeSql(source_.conn(), create));
    ASSERT_TRUE(executeSql(source_.conn(), "INSERT INTO " + repeated + " SELECT *, id FROM " + from_));
    ASSERT_TRUE(
        executeSql(source_.conn(), "INSERT INTO " + repeated + " SELECT *, 1000.5 FROM " + from_ + " WHERE id = 700"));
    ASSERT_TRUE(executeSql(target_.conn(), "INSERT INTO " + to_ + " (id, name) VALUES (10, 'taken')"));
    ASSERT_TRUE(executeSql(target_.conn(), "SET lock_timeout = '5s'"));
    ASSERT_EQ(OpenLogFile(path("repeated.log").c_str()), 0);
    ASSERT_EQ(SetLogFields("id"), 0);
    commitEvery(1000);

    const std::string columns = arrayColumnList(source_.dialect);
    // the road settings and their use are the thread's own
    RoadUse use;
    std::future<Moved> running = std::async(std::launch::async, [&, settings = roadSettings()] {
        roadSettings() = settings;
        Moved moved;
        moved.result = TransferData(insertStatement(to_, columns).c_str(), target_.conn(),
                                    ("SELECT " + columns + " FROM " + repeated + " ORDER BY place").c_str(),
                                    source_.conn(), &moved.ok, &moved.bad);
        use = lastRoadUse();
        return moved;
    });
    ASSERT_EQ(running.wait_for(std::chrono::seconds(60)), std::future_status::ready) << "the transfer waits on itself";
    const Moved moved = running.get();
    closeFiles();
    ASSERT_EQ(moved.result, kSourceRows - 1) << lastSqlError(target_.conn());
    EXPECT_EQ(moved.ok, kSourceRows - 1);
    EXPECT_EQ(moved.bad, 2);
    EXPECT_EQ(targetRows(), static_cast<size_t>(kSourceRows)) << "each key once";
    EXPECT_EQ(distinctTargetKeys(), static_cast<size_t>(kSourceRows));
    EXPECT_EQ(use.copied, 0) << "both transactions rolled back";
    EXPECT_EQ(use.parameterArrays, kSourceRows - 1);
    const std::string log = fileText(path("repeated.log"));
    EXPECT_EQ(occurrences(log, "duplicate key value"), 2u) << log;
    for (const char* id : {"10", "700"})
        EXPECT_NE(log.find(std::string(id) + " -- ERROR: duplicate key value"), std::string::npos) << log;
    executeSql(source_.conn(), "DROP TABLE " + repeated);
}

// A row larger than a COPY may carry (a text of 2 MB, with COPYs of 256 KB and transactions of
// 1 MB) goes whole in a COPY and a transaction of its own, between groups of the smaller rows.
TEST_F(OverlappedCopy, ARowLargerThanAGroupGoesWholeInOneOfItsOwn) {
    constexpr int kLongRows = 1500;
    ASSERT_TRUE(createFixture(source_.conn(), source_.dialect, from_, kLongRows, true));
    ASSERT_TRUE(fillLongColumnsOfGeneratedRows(source_.conn(), from_));
    ASSERT_TRUE(
        executeSql(source_.conn(), "UPDATE " + from_ + " SET note = printf('%.*c', 2097152, 'w') WHERE id = 800"));
    roadSettings().copyGroupBytes = 256u << 10;
    roadSettings().copyTransactionBytes = 1u << 20;
    const Moved moved = transferColumns(allColumnList());
    ASSERT_EQ(moved.result, kLongRows) << lastSqlError(target_.conn());
    EXPECT_EQ(moved.ok, kLongRows);
    EXPECT_EQ(moved.bad, 0);
    const RoadUse use = lastRoadUse();
    EXPECT_EQ(use.copied, kLongRows) << "every row by COPY, the large one too";
    EXPECT_GE(use.copyTransactions, 3) << "before the large row, its own, after it";
    EXPECT_GE(use.copyGroups, use.copyTransactions);
    EXPECT_EQ(targetTransactions(), static_cast<size_t>(use.copyTransactions));
    const Rows large = readRows(target_.conn(), "SELECT length(note) FROM " + to_ + " WHERE id = 800");
    ASSERT_EQ(large.size(), 1u);
    EXPECT_EQ(large[0][0], std::optional<std::string>("2097152"));
    EXPECT_TRUE(sameAsSource(allColumnList()));
}

}  // namespace
}  // namespace vumo::testing
