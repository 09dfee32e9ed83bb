// The chosen-data transfer across three connections, and the progress each transfer reports.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "connection_table.h"
#include "transfer_test_support.h"
#include "vumo/vumo.h"

namespace vumo::testing {
namespace {

using Calls = std::vector<std::pair<int32_t, int32_t>>;

// Runs transfers against real databases and checks three things: which rows move, which progress
// calls arrive, and what a lost destination leaves behind. The progress tests register
// recordProgress, empty progressCalls, run one transfer and compare the recorded pairs of value
// and phase. The lost-destination test instead registers a callback that cuts the connection from
// inside the transfer, and hands it the work through the globals killerChannel and killStatement.
// Files a transfer writes are closed before they are read back.
class ChosenTransfer : public ::testing::Test, public TransferFixture {
protected:
    void SetUp() override { useFreshFiles(); }
    void TearDown() override { closeFiles(); }
};

// Each control value is bound to the ? of the source SELECT. Of 1, 2, 5, 9999 and 7, the first
// three are copied, 9999 matches nothing and 7 is refused, so the call returns 4: 3 good plus 1
// bad.
TEST_F(ChosenTransfer, ControlRowsOnAThirdConnectionPickTheSourceRows) {
    Side source, target, control;
    OPEN_SIDE(source, Server::Postgres);
    OPEN_SIDE(target, Server::MariaDb);
    OPEN_SIDE(control, Server::Sqlite);
    const std::string from = source.table("ch_src"), to = target.table("ch_dst"), keys = control.table("ch_keys");
    ASSERT_TRUE(createFixture(source.conn(), source.dialect, from, 10, true));
    ASSERT_TRUE(createEmptyFixture(target.conn(), target.dialect, to));
    // An id 7 already in the target makes the later insert of source row 7 fail, which supplies
    // the one bad row.
    ASSERT_TRUE(executeSql(target.conn(), "INSERT INTO " + to + " (id) VALUES (7)"));
    ASSERT_TRUE(executeSql(control.conn(), "CREATE TABLE " + keys + " (k INTEGER)"));
    // The source has 10 rows, so 9999 finds none, and 7 comes last to show that the run goes on
    // after the miss.
    ASSERT_TRUE(executeSql(control.conn(), "INSERT INTO " + keys + " VALUES (1), (2), (5), (9999), (7)"));
    ASSERT_EQ(OpenBadRecordFile(path("bad.xml").c_str(), "id, name"), 0);
    ASSERT_EQ(VumoAdvise(recordProgress), 0);
    // Emptied just before the transfer, so the exact comparison below sees this transfer's calls
    // alone.
    progressCalls.clear();

    const std::string columns = allColumnList();
    int32_t ok = -1, bad = -1;
    const int32_t handled =
        TransferChosenData(insertStatement(to, columns).c_str(), target.conn(),
                           ("SELECT " + columns + " FROM " + from + " WHERE id = ?").c_str(), source.conn(),
                           ("SELECT k FROM " + keys).c_str(), control.conn(), &ok, &bad);
    ASSERT_EQ(handled, 4) << lastSqlError(target.conn());
    EXPECT_EQ(ok, 3);
    EXPECT_EQ(bad, 1);
    // Phase 1 gives the 5 control rows, phase 2 counts rows as they are handled, and phase 3
    // closes with 5 again. Phase 2 stops at 4: the refused row 7 still counts as a step, the
    // unmatched 9999 does not.
    EXPECT_EQ(progressCalls, (Calls{{5, 1}, {1, 2}, {2, 2}, {3, 2}, {4, 2}, {5, 3}})) << "9999 finds no source row";
    // The id <> 7 filter leaves out the row planted beforehand, which has only its id filled in.
    EXPECT_TRUE(sameRows(source.conn(), "SELECT " + columns + " FROM " + from + " WHERE id IN (1, 2, 5) ORDER BY id",
                         target.conn(), "SELECT " + columns + " FROM " + to + " WHERE id <> 7 ORDER BY id", columns));
    // Closed here rather than left to TearDown, because bad.xml is read on the next line.
    closeFiles();
    EXPECT_EQ(occurrences(fileText(path("bad.xml")), "<z:row id='7' name='row-7-ñ'/>"), 1u);
}

// An empty control result returns 0 and leaves the caller's counts as they were. A control column
// of a long type is refused with -22 even though its SELECT has rows to offer.
TEST_F(ChosenTransfer, NoControlRowsMovesNothingAndKeepsTheCounts) {
    Side side;
    OPEN_SIDE(side, Server::Sqlite);
    const std::string from = side.table("ch_empty_src"), to = side.table("ch_empty_dst");
    ASSERT_TRUE(createFixture(side.conn(), side.dialect, from, 3, false));
    ASSERT_TRUE(createEmptyFixture(side.conn(), side.dialect, to));
    // Two different odd values, so that a reset to zero, or one count written over the other,
    // would show.
    int32_t ok = 11, bad = 12;
    const std::string columns = arrayColumnList(side.dialect);
    EXPECT_EQ(TransferChosenData(insertStatement(to, columns).c_str(), side.conn(),
                                 ("SELECT " + columns + " FROM " + from + " WHERE id = ?").c_str(), side.conn(),
                                 ("SELECT id FROM " + from + " WHERE id > 100").c_str(), side.conn(), &ok, &bad),
              0);
    EXPECT_EQ(ok, 11);
    EXPECT_EQ(bad, 12);
    EXPECT_EQ(TransferChosenData(insertStatement(to, columns).c_str(), side.conn(),
                                 ("SELECT " + columns + " FROM " + from + " WHERE id = ?").c_str(), side.conn(),
                                 ("SELECT note FROM " + from).c_str(), side.conn(), &ok, &bad),
              -22)
        << "a long control column";
}

// Progress of TransferData from SQLite to SQLite, by the number of source rows.
struct ProgressCase {
    const char* name;
    int rows;
    // Selects note instead of name. On this path even 3 rows are reported one by one, while 500
    // rows without it report nothing.
    bool longColumn;  // the row path
    // Aliases id as reunion, so the letters "union" stand inside an identifier of the SELECT. The
    // case expects no calls for 1000 rows, where the plain SELECT gives four.
    bool unionInRead;
    // Expected pairs of value and phase, in order; empty means the callback must not be called at
    // all.
    Calls calls;
};

class TransferProgressTest : public ::testing::TestWithParam<ProgressCase>, public TransferFixture {
protected:
    void TearDown() override { closeFiles(); }
};

TEST_P(TransferProgressTest, PhasesAndSteps) {
    const ProgressCase& c = GetParam();
    Side side;
    OPEN_SIDE(side, Server::Sqlite);
    const std::string from = side.table("pg_src"), to = side.table("pg_dst");
    ASSERT_TRUE(createFixture(side.conn(), side.dialect, from, c.rows, false));
    ASSERT_TRUE(createEmptyFixture(side.conn(), side.dialect, to));
    const std::string columns = c.longColumn ? "id, note" : "id, name";
    std::string read = "SELECT " + columns + " FROM " + from;
    // substr(4) drops the leading "id, ", so "id, name" becomes "SELECT id AS reunion, name FROM
    // ...".
    if (c.unionInRead) read = "SELECT id AS reunion, " + columns.substr(4) + " FROM " + from;
    ASSERT_EQ(VumoAdvise(recordProgress), 0);
    progressCalls.clear();
    int32_t ok = -1, bad = -1;
    EXPECT_EQ(TransferData(insertStatement(to, columns).c_str(), side.conn(), read.c_str(), side.conn(), &ok, &bad),
              c.rows)
        << lastSqlError(side.conn());
    EXPECT_EQ(ok, c.rows);
    EXPECT_EQ(progressCalls, c.calls);
}

// Reports begin above 500 rows, and phase 2 comes at full steps of 500: 501 rows give one step at
// 500 and then the closing 501, while 1000 rows give steps at 500 and 1000.
INSTANTIATE_TEST_SUITE_P(
    Counts, TransferProgressTest,
    ::testing::Values(ProgressCase{"None", 0, false, false, {}}, ProgressCase{"One", 1, false, false, {}},
                      ProgressCase{"FiveHundred", 500, false, false, {}},
                      ProgressCase{"FiveHundredAndOne", 501, false, false, {{501, 1}, {500, 2}, {501, 3}}},
                      ProgressCase{"Thousand", 1000, false, false, {{1000, 1}, {500, 2}, {1000, 2}, {1000, 3}}},
                      ProgressCase{"UnionIsNotCounted", 1000, false, true, {}},
                      ProgressCase{
                          "RowPathReportsSmallTotals", 3, true, false, {{3, 1}, {1, 2}, {2, 2}, {3, 2}, {3, 3}}}),
    [](const ::testing::TestParamInfo<ProgressCase>& info) { return std::string(info.param.name); });

// A destination whose server drops the connection in the middle of a transfer.
int32_t killerChannel = -1;
// Global because the progress callback takes only two numbers. The test fills it, and the callback
// empties it once it has been sent.
std::string killStatement;

// The loopback ports of this process's own TCP sockets: the client ports by which the server
// tells this process's sessions from those of the tests running beside it.
std::string ownClientPorts() {
    // Socket inodes come first, from this process's descriptors; the kernel's TCP tables list
    // sockets of other processes too, and the inode is what tells them apart.
    std::set<std::string> inodes;
    for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd")) {
        // With an error code, a descriptor whose link cannot be read is passed over instead of
        // throwing.
        std::error_code failed;
        const std::string target = std::filesystem::read_symlink(fd.path(), failed).string();
        // For "socket:[12345]", 14 characters long, this takes 5 characters from position 8:
        // "12345".
        if (!failed && target.starts_with("socket:[")) inodes.insert(target.substr(8, target.size() - 9));
    }
    std::string ports;
    for (const char* table : {"/proc/self/net/tcp", "/proc/self/net/tcp6"}) {
        std::ifstream lines(table);
        std::string line;
        std::getline(lines, line);  // the heading
        while (std::getline(lines, line)) {
            // sl local_address rem_address st tx_queue:rx_queue tr:tm->when retrnsmt uid timeout inode
            std::istringstream fields(line);
            std::string slot, local, remote, skip, inode;
            fields >> slot >> local >> remote;
            // Skips st, the queues, the timer, retrnsmt, uid and timeout, which are six fields in
            // a data line because the paired values are joined by colons.
            for (int i = 0; i < 6; ++i) fields >> skip;
            fields >> inode;
            if (!inodes.contains(inode)) continue;
            // The port is the hexadecimal part after the colon: "0100007F:9C40" gives 40000. The
            // ports are joined by commas to fit an SQL IN list.
            ports +=
                (ports.empty() ? "" : ",") + std::to_string(std::stoi(local.substr(local.find(':') + 1), nullptr, 16));
        }
    }
    return ports;
}

int32_t killOnFirstReport(int32_t, int32_t phase) {
    // Phase 2 means rows are already moving, so the cut falls inside the transfer. Later reports
    // find the statement empty and do nothing.
    if (phase == 2 && !killStatement.empty()) {
        // the ports are read now, when the sessions the transfer opened are there
        if (const std::size_t at = killStatement.find("{own ports}"); at != std::string::npos)
            killStatement.replace(at, 11, ownClientPorts());
        executeSql(killerChannel, killStatement);
        killStatement.clear();
    }
    return 0;
}

// Into PostgreSQL the rows go by COPY on a second session, one row set per COPY here: the
// server drops that session too, whatever it is doing when the killer asks (every session of
// this process but the killer's own).
class LostDestination : public ::testing::TestWithParam<DriverCase>, public TransferFixture {
protected:
    void SetUp() override {
        useFreshFiles();
        // Sets of 500 out of 2000 rows leave work to do after the first report, and explain the
        // limit of 500 on ok.
        commitEvery(500);
    }
    void TearDown() override {
        // The settings and the registered callback outlive the test object, so both are put back
        // for the tests that follow.
        roadSettings() = RoadSettings{};
        VumoUnadvise(killOnFirstReport);
        closeFiles();
    }
};

TEST_P(LostDestination, EndsWithACodeAndALogLine) {
    const Server server = GetParam().server;
    Side source, target, killer;
    OPEN_SIDE(source, Server::Sqlite);
    OPEN_SIDE(target, server);
    OPEN_SIDE(killer, server);
    // The target table is named and created through the killer, the session that is not cut.
    const std::string from = source.table("lost_src"), to = killer.table("lost_dst");
    ASSERT_TRUE(createFixture(source.conn(), source.dialect, from, 2000, false));
    ASSERT_TRUE(createEmptyFixture(killer.conn(), killer.dialect, to));
    const bool postgres = server == Server::Postgres;
    // Asked on the target's own connection, since each server answers with the id of the asking
    // session.
    const Rows id = readRows(target.conn(), postgres ? "SELECT pg_backend_pid()" : "SELECT CONNECTION_ID()");
    ASSERT_EQ(id.size(), 1u);
    killerChannel = killer.conn();
    // PostgreSQL needs the port list to reach the COPY session, whose pid the test cannot know
    // beforehand; pg_backend_pid() spares the killer itself. For MariaDB the one session id is
    // enough.
    killStatement = postgres ? "SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE pid = " + *id[0][0] +
                                   " OR (pid <> pg_backend_pid() AND client_addr IN ('127.0.0.1', '::1') AND "
                                   "client_port IN ({own ports}))"
                             : "KILL " + *id[0][0];
    ASSERT_EQ(OpenLogFile(path("lost.log").c_str()), 0);
    ASSERT_EQ(VumoAdvise(killOnFirstReport), 0);

    const std::string columns = arrayColumnList(source.dialect);
    int32_t ok = 0, bad = 0;
    const int32_t result = TransferData(insertStatement(to, columns).c_str(), target.conn(),
                                        ("SELECT " + columns + " FROM " + from).c_str(), source.conn(), &ok, &bad);
    EXPECT_EQ(result, -5);
    EXPECT_TRUE(killStatement.empty()) << "the server was asked to drop the connection";
    EXPECT_LE(ok, 500) << "only the first row set went";
    closeFiles();
    EXPECT_EQ(occurrences(fileText(path("lost.log")), "Transfer failed (-5): "), 1u) << fileText(path("lost.log"));
}

// Chosen by position, so this depends on the order of allDrivers(). The test body sends MariaDB's
// syntax to whatever is not PostgreSQL.
INSTANTIATE_TEST_SUITE_P(Servers, LostDestination, ::testing::Values(allDrivers()[1], allDrivers()[2]), driverCaseName);

}  // namespace
}  // namespace vumo::testing
