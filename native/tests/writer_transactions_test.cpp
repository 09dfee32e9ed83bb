// Transactions through the SQLite3 driver that read before they write, on two connections to
// one file in the rollback journal, from two threads at once: each begins as a writer and
// waits for the other, so none ends with "database is locked" and no increment is lost.

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "sqlite_locks.h"
#include "vumo/vumo.h"
#include "vumo_test_support.h"

namespace vumo::testing {
namespace {

constexpr int kRounds = 40;

// Reads the counter and writes it back one higher, in one transaction, round after round; the
// failures with their rounds.
std::vector<std::string> increment(int32_t conn) {
    std::vector<std::string> failures;
    for (int round = 0; round < kRounds; ++round) {
        const std::string step = "round " + std::to_string(round) + ": ";
        if (BeginTrans(conn) != 0) {
            failures.push_back(step + "BeginTrans: " + lastSqlError(conn));
            continue;
        }
        const auto read = queryValues(conn, "SELECT n FROM counter");
        const bool readOne = read.size() == 1 && read[0].size() == 1 && read[0][0];
        const auto written =
            readOne ? executeSql(conn, "UPDATE counter SET n = " + std::to_string(std::stoi(*read[0][0]) + 1))
                    : ::testing::AssertionFailure() << "the counter was not read: " << lastSqlError(conn);
        if (!written || CommitTrans(conn) != 0) {
            failures.push_back(step + (written ? "CommitTrans: " + lastSqlError(conn) : written.message()));
            RollbackTrans(conn);
        }
    }
    return failures;
}

TEST(SqliteWriterThreads, TransactionsThatReadBeforeTheyWriteWaitForEachOther) {
    const std::string file = freshSqliteFile();
    OpenChannel first(file), second(file);
    ASSERT_GE(first.handle(), 0) << lastSqlError(-1);
    ASSERT_GE(second.handle(), 0) << lastSqlError(-1);
    ASSERT_TRUE(executeSql(first.handle(), "CREATE TABLE counter (n INTEGER)"));
    ASSERT_TRUE(executeSql(first.handle(), "INSERT INTO counter VALUES (0)"));

    std::vector<std::string> secondFailures;
    std::thread other([&] { secondFailures = increment(second.handle()); });
    const std::vector<std::string> firstFailures = increment(first.handle());
    other.join();

    EXPECT_EQ(firstFailures, std::vector<std::string>{});
    EXPECT_EQ(secondFailures, std::vector<std::string>{});
    const auto counted = queryValues(first.handle(), "SELECT n FROM counter");
    ASSERT_EQ(counted.size(), 1u);
    EXPECT_EQ(counted[0][0], std::to_string(2 * kRounds));
    EXPECT_EQ(queryValues(first.handle(), "PRAGMA journal_mode")[0][0], "delete");
}

// Another program keeps the file in an exclusive transaction longer than the wait: a write
// through the driver ends after the wait with "database is locked" naming the file, and
// nothing of it is in the file afterwards.
TEST(SqliteWriterThreads, AFileHeldLongerThanTheWaitIsNamedAsLocked) {
    const std::string file = freshSqliteFile();
    OpenChannel channel(file);
    ASSERT_GE(channel.handle(), 0) << lastSqlError(-1);
    ASSERT_TRUE(executeSql(channel.handle(), "CREATE TABLE items (id INTEGER PRIMARY KEY, v INTEGER)"));
    tarnwick::testing::ExclusiveHolder other(file, "items");
    ASSERT_TRUE(other.holding());
    EXPECT_EQ(ExecuteDirect(channel.handle(), "INSERT INTO items (v) VALUES (1)"), -5);
    const std::string message = lastSqlError(channel.handle());
    EXPECT_NE(message.find("database is locked"), std::string::npos) << message;
    EXPECT_NE(message.find(file), std::string::npos) << message;
    other.release();
    EXPECT_EQ(queryValues(channel.handle(), "SELECT count(*) FROM items")[0][0], "0");
}

}  // namespace
}  // namespace vumo::testing
