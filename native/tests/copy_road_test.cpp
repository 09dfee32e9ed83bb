// The COPY road into PostgreSQL while its sender thread sends one group and the reading side
// encodes the next: refusals of the server in several groups, the COPY session lost midway, a
// row set that COPY cannot carry between others. Every row ends written once or refused and
// logged, and what is counted as written is exactly what the destination holds.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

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
        Moved moved;
        const std::string columns = arrayColumnList(source_.dialect);
        moved.result = TransferData(insertStatement(to_, columns).c_str(), target_.conn(),
                                    ("SELECT " + columns + " FROM " + from_ + condition + " ORDER BY id").c_str(),
                                    source_.conn(), &moved.ok, &moved.bad);
        return moved;
    }

    size_t targetRows() { return readRows(target_.conn(), "SELECT id FROM " + to_).size(); }
    size_t distinctTargetKeys() { return readRows(target_.conn(), "SELECT DISTINCT id FROM " + to_).size(); }

    Side source_, target_;
    std::string from_, to_;
};

// Keys the destination holds already, in the second, the fourth and the last group: the COPYs
// of those groups are refused while the next groups are on their way; their rows go again by
// statement, and the three rows alone are refused, logged with the server's reason.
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
    EXPECT_EQ(lastRoadUse().copied, 3000) << "the groups without a taken key keep to COPY";
    EXPECT_EQ(lastRoadUse().copied + lastRoadUse().parameterArrays, kRows - 3);
    EXPECT_EQ(occurrences(fileText(path("ok.xml")), "<z:row "), static_cast<size_t>(kRows - 3));
    const std::string log = fileText(path("taken.log"));
    EXPECT_EQ(occurrences(log, "\r\n"), 3u) << log;
    EXPECT_EQ(occurrences(log, "duplicate key value"), 3u) << log;
    for (const char* id : {"1250", "3001", "6000"})
        EXPECT_NE(log.find(std::string(id) + " -- ERROR: duplicate key value"), std::string::npos) << log;
}

// The server ends the COPY session while the third group is read, once the second group's
// COPY has been answered (a session lost while a COPY's commit is under way ends the transfer:
// commit_in_doubt_test.cpp): the road closes, the rows the session did not commit go by
// statement, and every row arrives once.
int32_t lostChannel = -1;
std::string lostTable;
int checksSeen = 0;
bool sessionEnded = false;

int32_t endTheCopySessionAtTheFifthRowSet() {
    if (++checksSeen != 5) return 0;
    // the reading waits here, and so does the next group: the session goes idle once the server
    // has answered the COPY before
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!sessionEnded && std::chrono::steady_clock::now() < until) {
        const Rows ended = readRows(lostChannel,
                                    "SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE pid <> "
                                    "pg_backend_pid() AND state = 'idle' AND query LIKE 'COPY %" +
                                        lostTable + "%'");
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
    EXPECT_GE(use.copied, 1000) << "the first group was written by COPY";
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

}  // namespace
}  // namespace vumo::testing
