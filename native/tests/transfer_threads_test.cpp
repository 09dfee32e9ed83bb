// Transfers called from two threads at once, sharing their destination connection and the
// process's log: they take turns, and every transfer moves all of its rows; lines written to
// the log at once stay whole.

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "transfer_test_support.h"
#include "vumo/vumo.h"

namespace vumo::testing {
namespace {

constexpr int kRows = 600;  // two row sets
// Each thread repeats its transfer this many times, so its table must end with 15 x 600 = 9,000
// rows.
constexpr int kRounds = 15;

::testing::AssertionResult fillSource(int32_t conn, const std::string& table, int first) {
    if (auto made = executeSql(conn, "CREATE TABLE " + table + " (id INTEGER, name VARCHAR(20))"); !made) return made;
    // One INSERT carries all the rows, and only the first tuple goes without a leading comma. With
    // first = 1 the ids run from 1 to 600, with first = 100001 from 100001 to 100600, so the two
    // sources share no id.
    std::string insert = "INSERT INTO " + table + " VALUES ";
    for (int id = first; id < first + kRows; ++id)
        insert += (id == first ? "(" : ", (") + std::to_string(id) + ", 'row " + std::to_string(id) + "')";
    return executeSql(conn, insert);
}

TEST(TransferThreads, TwoThreadsIntoOneConnectionTakeTurns) {
    useFreshResultFolder();
    // Each thread reads from a source channel of its own; the destination channel is the one
    // connection both use.
    OpenChannel first(freshSqliteFile()), second(freshSqliteFile()), destination(freshSqliteFile());
    ASSERT_TRUE(fillSource(first.handle(), "s", 1));
    ASSERT_TRUE(fillSource(second.handle(), "s", 100001));
    for (const char* table : {"t1", "t2"})
        ASSERT_TRUE(
            executeSql(destination.handle(), std::string("CREATE TABLE ") + table + " (id INTEGER, name VARCHAR(20))"));
    const std::string log = freshSqliteFile() + ".log";
    ASSERT_EQ(OpenLogFile(log.c_str()), 0);

    // The lambda captures by reference, which holds because both threads are joined before the
    // locals go. Each call fills its own results vector, so the vectors need no lock.
    auto transfers = [&](int32_t source, const char* table, std::vector<int32_t>& results) {
        const std::string write = std::string("INSERT INTO ") + table + " (id, name) VALUES (?, ?)";
        for (int round = 0; round < kRounds; ++round) {
            int32_t ok = 0, bad = 0;
            results.push_back(
                TransferData(write.c_str(), destination.handle(), "SELECT id, name FROM s", source, &ok, &bad));
            // One line per round, holding just the table's name, goes into the log between the
            // transfers; these lines are counted at the end.
            WriteLogFile(table, 0);
        }
    };
    std::vector<int32_t> firstResults, secondResults;
    // std::thread copies its arguments, so std::ref is needed for the results to reach the vector
    // declared here.
    std::thread one(transfers, first.handle(), "t1", std::ref(firstResults));
    std::thread two(transfers, second.handle(), "t2", std::ref(secondResults));
    // Both joins come before the log is closed and the results are read, since until then a thread
    // may still write to either.
    one.join();
    two.join();
    CloseLogFile();

    // Comparing whole vectors checks two things at once: 15 results came back, and each of them is
    // 600.
    EXPECT_EQ(firstResults, std::vector<int32_t>(kRounds, kRows));
    EXPECT_EQ(secondResults, std::vector<int32_t>(kRounds, kRows));
    for (const char* table : {"t1", "t2"}) {
        const auto counted = queryValues(destination.handle(), std::string("SELECT COUNT(*) FROM ") + table);
        ASSERT_EQ(counted.size(), 1u);
        EXPECT_EQ(counted[0][0], std::to_string(kRows * kRounds)) << table;
    }
    const std::string logged = fileText(log);
    EXPECT_EQ(occurrences(logged, "t1\r\n"), static_cast<size_t>(kRounds));
    EXPECT_EQ(occurrences(logged, "t2\r\n"), static_cast<size_t>(kRounds));
}

}  // namespace
// Lines longer than the log file's buffer, from two threads at once: each reaches the file
// whole, never mixed with a line of the other thread.
TEST(TransferThreads, LongLogLinesFromTwoThreadsStayWhole) {
    useFreshResultFolder();
    const std::string log = freshSqliteFile() + ".log";
    ASSERT_EQ(OpenLogFile(log.c_str()), 0);
    constexpr std::size_t kLength = 20000;
    constexpr int kLines = 100;
    // The expectation inside the loop doesn't end the thread when it fails, so the remaining lines
    // are still written.
    const auto writeLines = [](char letter) {
        const std::string line(kLength, letter);
        for (int i = 0; i < kLines; ++i) EXPECT_EQ(WriteLogFile(line.c_str(), 0), 0);
    };
    std::thread one(writeLines, 'a');
    std::thread two(writeLines, 'b');
    one.join();
    two.join();
    CloseLogFile();
    const std::string logged = fileText(log);
    // Each line takes 20,000 letters and the two bytes of its line end: 2 x 100 x 20,002 =
    // 4,000,400 bytes, with no room for anything else in the file.
    EXPECT_EQ(logged.size(), 2 * kLines * (kLength + 2));
    // The search text is one unbroken run of a letter up to the line end, so a line cut into by
    // the other thread would not be found and the count would fall below 100.
    for (const char letter : {'a', 'b'})
        EXPECT_EQ(occurrences(logged, std::string(kLength, letter) + "\r\n"), static_cast<size_t>(kLines)) << letter;
}

}  // namespace vumo::testing
