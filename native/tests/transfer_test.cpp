// Transfers between the real servers: every column type moved by parameter arrays and by the
// row path, refused rows, the chosen-data transfer, progress (reported for committed rows only),
// the caller's transaction, and destinations that disappear.

#include <gtest/gtest.h>

#include "connection_table.h"
#include "sqltext/identifiers.h"
#include "transfer_test_support.h"
#include "vumo/vumo.h"

namespace vumo::testing {
namespace {

class TransferBetweenServers : public ServerPairTest {
protected:
    void expectSameRows(const std::string& from, const std::string& to, const std::string& columns) {
        EXPECT_TRUE(sameRows(source_.conn(), "SELECT " + columns + " FROM " + from + " ORDER BY id", target_.conn(),
                             "SELECT " + columns + " FROM " + to + " ORDER BY id", columns));
    }
};

TEST_P(TransferBetweenServers, ParameterArraysMoveEveryValue) {
    const std::string from = source_.table("arr_src"), to = target_.table("arr_dst");
    ASSERT_TRUE(createFixture(source_.conn(), source_.dialect, from, 1203, false));
    ASSERT_TRUE(createEmptyFixture(target_.conn(), target_.dialect, to));
    const std::string columns = arrayColumnList(source_.dialect);
    ASSERT_EQ(VumoAdvise(recordProgress), 0);
    progressCalls.clear();
    int32_t ok = -1, bad = -1;
    const int32_t moved = TransferData(insertStatement(to, columns).c_str(), target_.conn(),
                                       ("SELECT " + columns + " FROM " + from).c_str(), source_.conn(), &ok, &bad);
    ASSERT_EQ(moved, 1203) << lastSqlError(target_.conn());
    EXPECT_EQ(ok, 1203);
    EXPECT_EQ(bad, 0);
    // Row sets of 500: a report after each of the three, and the end.
    EXPECT_EQ(progressCalls,
              (std::vector<std::pair<int32_t, int32_t>>{{1203, 1}, {500, 2}, {1000, 2}, {1203, 2}, {1203, 3}}));
    expectSameRows(from, to, columns);
}

TEST_P(TransferBetweenServers, RowPathStreamsLongValues) {
    const std::string from = source_.table("row_src"), to = target_.table("row_dst");
    ASSERT_TRUE(createFixture(source_.conn(), source_.dialect, from, 30, true));
    ASSERT_TRUE(createEmptyFixture(target_.conn(), target_.dialect, to));
    const std::string columns = allColumnList();
    ASSERT_EQ(VumoAdvise(recordProgress), 0);
    progressCalls.clear();
    int32_t ok = -1, bad = -1;
    const int32_t moved = TransferData(insertStatement(to, columns).c_str(), target_.conn(),
                                       ("SELECT " + columns + " FROM " + from).c_str(), source_.conn(), &ok, &bad);
    ASSERT_EQ(moved, 30) << lastSqlError(target_.conn());
    EXPECT_EQ(ok, 30);
    EXPECT_EQ(bad, 0) << lastSqlError(target_.conn());
    ASSERT_FALSE(progressCalls.empty());
    EXPECT_EQ(progressCalls.front(), std::make_pair(30, 1)) << "the row path reports any counted total";
    EXPECT_EQ(progressCalls.back(), std::make_pair(30, 3));
    expectSameRows(from, to, columns);
}

TEST_P(TransferBetweenServers, BlobTransferMovesWholeRowsByTheRowPath) {
    for (const bool withLongColumns : {true, false}) {
        SCOPED_TRACE(withLongColumns ? "long columns" : "no long columns");
        const std::string suffix = withLongColumns ? "l" : "s";
        const std::string from = source_.table("blob_src" + suffix), to = target_.table("blob_dst" + suffix);
        ASSERT_TRUE(createFixture(source_.conn(), source_.dialect, from, 40, withLongColumns));
        ASSERT_TRUE(createEmptyFixture(target_.conn(), target_.dialect, to));
        const std::string columns = withLongColumns ? allColumnList() : arrayColumnList(source_.dialect);
        ASSERT_EQ(VumoAdvise(recordProgress), 0);
        progressCalls.clear();
        int32_t ok = -1, bad = -1;
        const int32_t moved =
            TransferBlobData(insertStatement(to, columns).c_str(), target_.conn(),
                             ("SELECT " + columns + " FROM " + from).c_str(), source_.conn(), &ok, &bad);
        ASSERT_EQ(moved, 40) << lastSqlError(target_.conn());
        EXPECT_EQ(ok, 40);
        EXPECT_EQ(bad, 0);
        // Only the row path reports a total of 500 rows or fewer.
        ASSERT_FALSE(progressCalls.empty());
        EXPECT_EQ(progressCalls.front(), std::make_pair(40, 1));
        EXPECT_EQ(progressCalls.back(), std::make_pair(40, 3));
        expectSameRows(from, to, columns);
    }
}

TEST(TransferBlobData, BadSlotsGiveMinusOne) {
    int32_t ok = 0, bad = 0;
    EXPECT_EQ(TransferBlobData("INSERT INTO t VALUES (?)", 49, "SELECT 1", -1, &ok, &bad), -1);
    EXPECT_EQ(TransferBlobData("INSERT INTO t VALUES (?)", 50, "SELECT 1", 49, &ok, &bad), -1);
}

INSTANTIATE_TEST_SUITE_P(Pairs, TransferBetweenServers,
                         ::testing::Values(ServerPair{Server::Sqlite, Server::Postgres, "SQLiteToPostgreSQL"},
                                           ServerPair{Server::Postgres, Server::MariaDb, "PostgreSQLToMariaDB"},
                                           ServerPair{Server::MariaDb, Server::Sqlite, "MariaDBToSQLite"},
                                           ServerPair{Server::Postgres, Server::Sqlite, "PostgreSQLToSQLite"},
                                           ServerPair{Server::Sqlite, Server::Sqlite, "SQLiteToSQLite"}),
                         serverPairName);

// A SQLite source counted by the pass over its values that sizes its columns: the totals, the
// rows moved and the widths are those its count statement and its values give.
class CountedSqliteSource : public ServerPairTest {};

TEST_P(CountedSqliteSource, CountsAsItsCountStatementAndSizesByEveryRow) {
    const std::string from = source_.table("counted_src"), to = target_.table("counted_dst");
    ASSERT_TRUE(executeSql(source_.conn(), "CREATE TABLE " + from + " (id INTEGER, name VARCHAR(5))"));
    // 600 rows, more than a row set; the longest name, far beyond its declared width, last.
    ASSERT_TRUE(executeSql(source_.conn(),
                           "INSERT INTO " + from +
                               " WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < 600) "
                               "SELECT i, CASE WHEN i = 600 THEN printf('%.*c', 300, 'w') ELSE 'n' || (i % 3) END "
                               "FROM s"));
    ASSERT_TRUE(executeSql(target_.conn(), "CREATE TABLE " + to + " (id INTEGER, name VARCHAR(400))"));
    struct Case {
        std::string read;
        int32_t moved;
        int32_t total;  // the first progress report's count; 0: no report
    } cases[] = {
        // The count statement counts every row of the table, not the distinct ones.
        {"SELECT DISTINCT 0, name FROM " + from, 4, 600},
        {"SELECT id, name FROM " + from + " WHERE id > 600", 0, 0},
        // One row of an aggregate, but none counted: nothing moves, as before.
        {"SELECT max(id), max(name) FROM " + from + " WHERE id > 600", 0, 0},
        {"SELECT id, name FROM " + from + " ORDER BY id", 600, 600},
    };
    ASSERT_EQ(VumoAdvise(recordProgress), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.read);
        ASSERT_TRUE(executeSql(target_.conn(), "DELETE FROM " + to));
        progressCalls.clear();
        int32_t ok = -1, bad = -1;
        ASSERT_EQ(TransferData(insertStatement(to, "id, name").c_str(), target_.conn(), c.read.c_str(), source_.conn(),
                               &ok, &bad),
                  c.moved)
            << lastSqlError(target_.conn());
        EXPECT_EQ(bad, 0);
        EXPECT_EQ(readRows(target_.conn(), "SELECT id FROM " + to).size(), static_cast<size_t>(c.moved));
        if (c.total == 0) {
            EXPECT_TRUE(progressCalls.empty());
        } else {
            ASSERT_FALSE(progressCalls.empty());
            EXPECT_EQ(progressCalls.front(), std::make_pair(c.total, 1));
        }
    }
    EXPECT_EQ(readRows(target_.conn(), "SELECT name FROM " + to + " WHERE name LIKE 'w%'"),
              (Rows{{std::string(300, 'w')}}))
        << "the last row's value arrived whole on the last case";
}

INSTANTIATE_TEST_SUITE_P(Pairs, CountedSqliteSource,
                         ::testing::Values(ServerPair{Server::Sqlite, Server::Postgres, "SQLiteToPostgreSQL"}),
                         serverPairName);

// Values whose width or range the servers' drivers describe short arrive as they are.
class ValuesDescribedShort : public ::testing::Test, public TransferFixture {
protected:
    void SetUp() override {
        useFreshFiles();
        OPEN_SIDE(mariadb_, Server::MariaDb);
        OPEN_SIDE(postgres_, Server::Postgres);
        OPEN_SIDE(sqlite_, Server::Sqlite);
    }

    // Moves every row of the source's table into a new table of text columns on each other side
    // and reads them back in id order.
    void expectEveryTargetHolds(Side& source, const std::string& from, const std::string& columns,
                                const Rows& expected) {
        for (Side* target : {&mariadb_, &postgres_, &sqlite_}) {
            SCOPED_TRACE(target->dialect.name);
            const std::string to = target->table("described_dst");
            std::string definition = "id INTEGER";
            for (size_t i = 1; i < expected.front().size(); ++i)
                definition += ", c" + std::to_string(i) + " " + target->dialect.longTextType;
            ASSERT_TRUE(executeSql(target->conn(), "CREATE TABLE " + to + " (" + definition + ")"));
            std::string targetColumns = "id";
            for (size_t i = 1; i < expected.front().size(); ++i) targetColumns += ", c" + std::to_string(i);
            int32_t ok = 0, bad = 0;
            ASSERT_EQ(TransferData(insertStatement(to, targetColumns).c_str(), target->conn(),
                                   ("SELECT " + columns + " FROM " + from + " ORDER BY id").c_str(), source.conn(), &ok,
                                   &bad),
                      static_cast<int32_t>(expected.size()))
                << lastSqlError(target->conn());
            EXPECT_EQ(readRows(target->conn(), "SELECT " + targetColumns + " FROM " + to + " ORDER BY id"), expected);
        }
    }

    Side mariadb_, postgres_, sqlite_;
};

// An INT UNSIGNED of 4294967295 and a BIGINT UNSIGNED of 18446744073709551615 were read as
// signed numbers of their size and arrived as -1.
TEST_F(ValuesDescribedShort, UnsignedNumbersKeepTheirLargestValues) {
    const std::string from = mariadb_.table("unsigned_src");
    ASSERT_TRUE(executeSql(mariadb_.conn(), "CREATE TABLE " + from +
                                                " (id INTEGER, t TINYINT UNSIGNED, s SMALLINT UNSIGNED, "
                                                "i INT UNSIGNED, b BIGINT UNSIGNED)"));
    ASSERT_TRUE(executeSql(mariadb_.conn(), "INSERT INTO " + from +
                                                " VALUES (1, 255, 65535, 4294967295, 18446744073709551615), "
                                                "(2, 0, 0, 0, 0), (3, NULL, NULL, NULL, NULL)"));
    expectEveryTargetHolds(mariadb_, from, "id, t, s, i, b",
                           {{"1", "255", "65535", "4294967295", "18446744073709551615"},
                            {"2", "0", "0", "0", "0"},
                            {"3", std::nullopt, std::nullopt, std::nullopt, std::nullopt}});
}

// psqlODBC describes a varchar without a length as 255 wide and an interval as 32 characters,
// and neither server's driver counts a time's fraction of a second (nor MariaDB's sign and third
// digit of hours) in its width: longer values had their rows refused.
TEST_F(ValuesDescribedShort, TextsAndTimesLongerThanTheirDescriptionArriveWhole) {
    const std::string fromPostgres = postgres_.table("guessed_src");
    ASSERT_TRUE(executeSql(postgres_.conn(), "CREATE TABLE " + fromPostgres +
                                                 " (id INTEGER, free VARCHAR, span INTERVAL, moment TIME(6))"));
    ASSERT_TRUE(executeSql(postgres_.conn(), "INSERT INTO " + fromPostgres + " VALUES (1, '" + std::string(3000, 'v') +
                                                 "', '1 year 2 mons 3 days 04:05:06.789', '23:59:59.999999'), "
                                                 "(2, 'short', '1 day', '00:00:00')"));
    expectEveryTargetHolds(postgres_, fromPostgres, "id, free, span, moment",
                           {{"1", std::string(3000, 'v'), "1 year 2 mons 3 days 04:05:06.789", "23:59:59.999999"},
                            {"2", "short", "1 day", "00:00:00"}});

    const std::string fromMariaDb = mariadb_.table("times_src");
    ASSERT_TRUE(executeSql(mariadb_.conn(), "CREATE TABLE " + fromMariaDb + " (id INTEGER, t TIME(6), u TIME)"));
    ASSERT_TRUE(executeSql(mariadb_.conn(), "INSERT INTO " + fromMariaDb +
                                                " VALUES (1, '-838:59:59.999999', '-838:59:59'), (2, '01:02:03.5', "
                                                "'01:02:03')"));
    expectEveryTargetHolds(mariadb_, fromMariaDb, "id, t, u",
                           {{"1", "-838:59:59.999999", "-838:59:59"}, {"2", "01:02:03.500000", "01:02:03"}});
}

// Destinations of every driver, fed from a SQLite source.
class TransferIntoServer : public IntoDriverTest {
protected:
    std::vector<int> targetIds(const std::string& table) {
        std::vector<int> ids;
        for (const Row& row : readRows(target_.conn(), "SELECT id FROM " + table + " ORDER BY id"))
            ids.push_back(std::stoi(*row[0]));
        return ids;
    }

    // Source rows 1 to rows; the destination holds the refused ids already.
    void transferAgainstTakenKeys(int rows, bool withLongValues, const std::vector<int>& taken) {
        const std::string from = source_.table("bad_src"), to = target_.table("bad_dst");
        ASSERT_TRUE(createFixture(source_.conn(), source_.dialect, from, rows, withLongValues));
        ASSERT_TRUE(createEmptyFixture(target_.conn(), target_.dialect, to));
        for (int id : taken)
            ASSERT_TRUE(executeSql(target_.conn(), "INSERT INTO " + to + " (id) VALUES (" + std::to_string(id) + ")"));
        ASSERT_EQ(OpenLogFile(path("t.log").c_str()), 0);
        ASSERT_EQ(SetLogHead("refused: "), 0);
        ASSERT_EQ(SetLogFields("ID, name"), 0);
        ASSERT_EQ(OpenBadRecordFile(path("bad.xml").c_str(), "id"), 0);
        ASSERT_EQ(OpenOkRecordFile(path("ok.xml").c_str(), "id"), 0);

        const std::string columns = withLongValues ? allColumnList() : arrayColumnList(source_.dialect);
        int32_t ok = -1, bad = -1;
        const int32_t result = TransferData(insertStatement(to, columns).c_str(), target_.conn(),
                                            ("SELECT " + columns + " FROM " + from).c_str(), source_.conn(), &ok, &bad);
        ASSERT_GE(result, 0) << lastSqlError(target_.conn());
        closeFiles();
        EXPECT_EQ(ok + bad, rows);
        EXPECT_EQ(bad, static_cast<int32_t>(taken.size()));
        std::vector<int> expected;
        for (int id = 1; id <= rows; ++id) expected.push_back(id);
        EXPECT_EQ(targetIds(to), expected) << "every good row written once, the taken ones kept";
        const std::string log = fileText(path("t.log"));
        const std::string refused = fileText(path("bad.xml"));
        const std::string written = fileText(path("ok.xml"));
        for (int id : taken) {
            const std::string key = "id='" + std::to_string(id) + "'";
            EXPECT_EQ(occurrences(refused, key), 1u) << id;
            EXPECT_EQ(occurrences(written, key), 0u) << id;
            EXPECT_NE(log.find("refused: " + std::to_string(id) + ", "), std::string::npos) << log;
        }
        EXPECT_EQ(occurrences(log, "\r\n"), taken.size());
        EXPECT_EQ(occurrences(written, "<z:row "), static_cast<size_t>(rows) - taken.size());
        // The written rows hold the source's values.
        const Rows good = readRows(target_.conn(), "SELECT name FROM " + to + " WHERE id = 5");
        ASSERT_EQ(good.size(), 1u);
        EXPECT_EQ(good[0][0], std::optional<std::string>("row-5-ñ"));
    }
};

TEST_P(TransferIntoServer, RefusedRowsInParameterArraysAreTheOnlyOnesLost) {
    transferAgainstTakenKeys(1203, false, {3, 250, 501, 1203});
}

TEST_P(TransferIntoServer, RefusedRowsOnTheRowPath) { transferAgainstTakenKeys(12, true, {1, 7}); }

TEST_P(TransferIntoServer, TheCallersTransactionIsLeftOpenAndUncommitted) {
    const std::string from = source_.table("txn_src"), to = target_.table("txn_dst");
    ASSERT_TRUE(createFixture(source_.conn(), source_.dialect, from, 600, false));
    ASSERT_TRUE(createEmptyFixture(target_.conn(), target_.dialect, to));
    const std::string columns = arrayColumnList(source_.dialect);
    ASSERT_EQ(BeginTrans(target_.conn()), 0);
    int32_t ok = 0, bad = 0;
    ASSERT_EQ(TransferData(insertStatement(to, columns).c_str(), target_.conn(),
                           ("SELECT " + columns + " FROM " + from).c_str(), source_.conn(), &ok, &bad),
              600)
        << lastSqlError(target_.conn());
    DbConnection* target = connectionTable().find(target_.conn());
    ASSERT_NE(target, nullptr);
    EXPECT_FALSE(target->autocommit()) << "still in the caller's transaction";
    ASSERT_EQ(RollbackTrans(target_.conn()), 0);
    EXPECT_TRUE(readRows(target_.conn(), "SELECT id FROM " + to).empty()) << "the transfer committed nothing";

    ASSERT_EQ(TransferData(insertStatement(to, columns).c_str(), target_.conn(),
                           ("SELECT " + columns + " FROM " + from).c_str(), source_.conn(), &ok, &bad),
              600);
    EXPECT_TRUE(target->autocommit()) << "autocommit mode as before";
    EXPECT_EQ(readRows(target_.conn(), "SELECT id FROM " + to).size(), 600u);
}

// Inside the caller's transaction the transfer cannot undo a refused array, so it sends rows
// one by one there: each refused row is refused alone and the others stay in the caller's
// transaction. (psqlODBC loses rows that it reported as written when an array was refused in
// an open transaction; this test caught it.)
TEST_P(TransferIntoServer, RefusedRowsInsideTheCallersTransaction) {
    const std::string from = source_.table("txbad_src"), to = target_.table("txbad_dst");
    ASSERT_TRUE(createFixture(source_.conn(), source_.dialect, from, 700, false));
    ASSERT_TRUE(createEmptyFixture(target_.conn(), target_.dialect, to));
    ASSERT_TRUE(executeSql(target_.conn(), "INSERT INTO " + to + " (id) VALUES (250)"));
    const std::string columns = arrayColumnList(source_.dialect);
    ASSERT_EQ(BeginTrans(target_.conn()), 0);
    int32_t ok = 0, bad = 0;
    const int32_t result = TransferData(insertStatement(to, columns).c_str(), target_.conn(),
                                        ("SELECT " + columns + " FROM " + from).c_str(), source_.conn(), &ok, &bad);
    ASSERT_GE(result, 0) << lastSqlError(target_.conn());
    EXPECT_EQ(ok, 699);
    EXPECT_EQ(bad, 1);
    ASSERT_EQ(CommitTrans(target_.conn()), 0);
    const Rows ids = readRows(target_.conn(), "SELECT id FROM " + to + " ORDER BY id");
    ASSERT_EQ(ids.size(), 700u) << "each row once";
    EXPECT_EQ(ids.back()[0], std::optional<std::string>("700"));
}

TEST_P(TransferIntoServer, AMissingTableEndsWithACodeAndALogLine) {
    const std::string from = source_.table("gone_src");
    ASSERT_TRUE(createFixture(source_.conn(), source_.dialect, from, 20, false));
    ASSERT_EQ(OpenLogFile(path("gone.log").c_str()), 0);
    const std::string columns = arrayColumnList(source_.dialect);
    int32_t ok = 0, bad = 0;
    const std::string write = insertStatement(uniqueTableName("never_made"), columns);
    const std::string read = "SELECT " + columns + " FROM " + from;
    EXPECT_EQ(TransferData(write.c_str(), target_.conn(), read.c_str(), source_.conn(), &ok, &bad), -5);
    EXPECT_NE(lastSqlError(target_.conn()), "");
    EXPECT_EQ(TransferData(write.c_str(), 49, read.c_str(), source_.conn(), &ok, &bad), -1) << "a closed destination";
    CloseLogFile();
    const std::string log = fileText(path("gone.log"));
    EXPECT_EQ(occurrences(log, "Transfer failed (-5): "), 1u) << log;
    EXPECT_EQ(occurrences(log, "Transfer failed (-1): Invalid handle."), 1u) << log;
    DbConnection* target = connectionTable().find(target_.conn());
    EXPECT_TRUE(target->autocommit());
}

// SQLite keeps texts longer than their declared size, and its driver reports the declared
// size. Such a value is never written cut short: read through SQLite's own interface the column
// is as wide as its values, and the row goes whole; read through the driver (an escape clause
// keeps SQLite's own reading away) the row is refused and logged instead.
TEST_P(TransferIntoServer, AValueLongerThanItsSourceSaysIsNeverCut) {
    const std::string from = source_.table("cut_src");
    ASSERT_TRUE(executeSql(source_.conn(), "CREATE TABLE " + from + " (id INTEGER, name VARCHAR(5), note TEXT)"));
    ASSERT_TRUE(executeSql(source_.conn(),
                           "INSERT INTO " + from + " VALUES (1, 'abc', 'x'), (2, 'abcdefgh', 'y'), (3, NULL, 'z')"));
    for (const auto& [condition, whole] : {std::pair{"", true}, std::pair{" WHERE {fn ABS(id)} = id", false}}) {
        SCOPED_TRACE(condition);
        const std::string to = target_.table(whole ? "cut_dst" : "cut_dst_driver");
        ASSERT_TRUE(
            executeSql(target_.conn(), "CREATE TABLE " + to + " (id INTEGER, name VARCHAR(50), note VARCHAR(50))"));
        ASSERT_EQ(OpenLogFile(path("cut.log").c_str()), 0);
        for (const std::string columns : {"id, name", "id, name, note"}) {  // the array path, then the row path
            int32_t ok = 0, bad = 0;
            ASSERT_GE(
                TransferData(insertStatement(to, columns).c_str(), target_.conn(),
                             ("SELECT " + columns + " FROM " + from + condition).c_str(), source_.conn(), &ok, &bad),
                0)
                << columns;
            EXPECT_EQ(ok, whole ? 3 : 2) << columns;
            EXPECT_EQ(bad, whole ? 0 : 1) << columns;
        }
        CloseLogFile();
        EXPECT_EQ(occurrences(fileText(path("cut.log")), "2, abcde"), whole ? 0u : 2u) << fileText(path("cut.log"));
        EXPECT_EQ(readRows(target_.conn(), "SELECT name FROM " + to + " WHERE id = 2"),
                  whole ? Rows(2, {std::string("abcdefgh")}) : Rows{});
    }
}

// Real numbers SQLite holds reach the destination exactly, on the array and the row path: the
// driver's reading of them went through SQLite's text, which keeps 15 significant digits.
TEST_P(TransferIntoServer, RealNumbersFromSqliteArriveExactly) {
    const std::string from = source_.table("real_src"), to = target_.table("real_dst");
    const std::vector<std::string> reals = {"0.30000000000000004", "123456789.12345679", "2.2250738585072014e-308",
                                            "-1.7976931348623157e308", "1e-7"};
    ASSERT_TRUE(executeSql(source_.conn(), "CREATE TABLE " + from + " (id INTEGER, amount DOUBLE, note TEXT)"));
    for (size_t i = 0; i < reals.size(); ++i)
        ASSERT_TRUE(executeSql(source_.conn(),
                               "INSERT INTO " + from + " VALUES (" + std::to_string(i) + ", " + reals[i] + ", 'x')"));
    const std::string floatType = target_.dialect.floatType;
    ASSERT_TRUE(
        executeSql(target_.conn(), "CREATE TABLE " + to + " (id INTEGER, amount " + floatType + ", note VARCHAR(10))"));
    for (const std::string columns : {"id, amount", "id, amount, note"}) {  // the array path, then the row path
        SCOPED_TRACE(columns);
        ASSERT_TRUE(executeSql(target_.conn(), "DELETE FROM " + to));
        int32_t ok = 0, bad = 0;
        ASSERT_EQ(TransferData(insertStatement(to, columns).c_str(), target_.conn(),
                               ("SELECT " + columns + " FROM " + from).c_str(), source_.conn(), &ok, &bad),
                  static_cast<int32_t>(reals.size()))
            << lastSqlError(target_.conn());
        for (size_t i = 0; i < reals.size(); ++i) {
            // compared on the destination, whose text of a real may be shorter than exact
            const Rows same = readRows(target_.conn(), "SELECT id FROM " + to + " WHERE id = " + std::to_string(i) +
                                                           " AND amount = CAST(" + reals[i] + " AS " + floatType + ")");
            EXPECT_EQ(same.size(), 1u) << reals[i];
        }
    }
}

// The describe query of an UPDATE names its columns as the statement writes them.
TEST_P(TransferIntoServer, UpdatesAColumnWhoseNameHoldsABlank) {
    const std::string from = source_.table("blank_src"), to = target_.table("blank_dst");
    const std::string column = sqltext::quoteName("unit price", GetParam().server == Server::MariaDb ? "`" : "\"");
    ASSERT_TRUE(executeSql(source_.conn(), "CREATE TABLE " + from + " (id INTEGER, price INTEGER)"));
    ASSERT_TRUE(executeSql(source_.conn(), "INSERT INTO " + from + " VALUES (1, 10), (2, 20), (3, 30)"));
    ASSERT_TRUE(executeSql(target_.conn(), "CREATE TABLE " + to + " (id INTEGER, " + column + " INTEGER)"));
    ASSERT_TRUE(executeSql(target_.conn(), "INSERT INTO " + to + " (id) VALUES (1), (2), (3)"));
    int32_t ok = 0, bad = 0;
    const std::string update = "UPDATE " + to + " SET " + column + " = ? WHERE id = ?";
    EXPECT_EQ(TransferData(update.c_str(), target_.conn(), ("SELECT price, id FROM " + from).c_str(), source_.conn(),
                           &ok, &bad),
              3)
        << lastSqlError(target_.conn());
    EXPECT_EQ(bad, 0);
    const Rows rows = readRows(target_.conn(), "SELECT " + column + " FROM " + to + " ORDER BY id");
    EXPECT_EQ(rows, (Rows{{"10"}, {"20"}, {"30"}}));
}

INSTANTIATE_TEST_SUITE_P(Drivers, TransferIntoServer, ::testing::ValuesIn(allDrivers()), driverCaseName);

// Into PostgreSQL by COPY, rows are counted and reported once the server has committed them:
// at each progress report a connection of its own finds at least the rows reported in the
// destination, and the reports are those that parameter arrays, committing row set by row set,
// give for the same rows: by whole COPYs in one transaction and by COPYs of a row set, two to a
// transaction.
int32_t committedWatcher = -1;
std::string committedTable;
std::vector<std::pair<int32_t, int64_t>> reportedAndCommitted;

int32_t countCommittedAtEachReport(int32_t count, int32_t phase) {
    recordProgress(count, phase);
    if (phase != 2) return 0;
    const Rows held = readRows(committedWatcher, "SELECT count(*) FROM " + committedTable);
    reportedAndCommitted.emplace_back(count, held.size() == 1 && held[0][0] ? std::stoll(*held[0][0]) : -1);
    return 0;
}

class CommittedProgress : public ServerPairTest {};

TEST_P(CommittedProgress, ReportsNoRowBeforeTheServerCommitsIt) {
    constexpr int kRows = 6000;
    const std::string from = source_.table("reported_src"), to = target_.table("reported_dst");
    ASSERT_TRUE(createFixture(source_.conn(), source_.dialect, from, kRows, false));
    TARNWICK_REQUIRE_SOURCE(pg, Server::Postgres);
    OpenChannel watcher(connectionStringFor(pg));
    ASSERT_GE(watcher.handle(), 0) << lastSqlError(-1);
    committedWatcher = watcher.handle();
    committedTable = to;
    const std::string columns = arrayColumnList(source_.dialect);
    auto transferWith = [&](RoadSettings roads) {
        roadSettings() = roads;
        EXPECT_TRUE(createEmptyFixture(target_.conn(), target_.dialect, to));
        progressCalls.clear();
        reportedAndCommitted.clear();
        EXPECT_EQ(VumoAdvise(countCommittedAtEachReport), 0);
        int32_t ok = 0, bad = 0;
        EXPECT_EQ(TransferData(insertStatement(to, columns).c_str(), target_.conn(),
                               ("SELECT " + columns + " FROM " + from).c_str(), source_.conn(), &ok, &bad),
                  kRows)
            << lastSqlError(target_.conn());
        VumoUnadvise(countCommittedAtEachReport);
        roadSettings() = RoadSettings{};
        return progressCalls;
    };
    RoadSettings arrays;
    arrays.copy = false;
    arrays.multiRowInsert = false;
    const auto byArrays = transferWith(arrays);
    ASSERT_GT(byArrays.size(), 10u);
    RoadSettings twoToATransaction;
    twoToATransaction.copyGroupBytes = 1;
    twoToATransaction.rowsPerGroup = 1000;
    for (const RoadSettings& roads : {RoadSettings{}, twoToATransaction}) {
        EXPECT_EQ(transferWith(roads), byArrays);
        EXPECT_EQ(lastRoadUse().copied, kRows);
        ASSERT_FALSE(reportedAndCommitted.empty());
        for (const auto& [reported, committed] : reportedAndCommitted) EXPECT_GE(committed, reported);
    }
}

INSTANTIATE_TEST_SUITE_P(Pairs, CommittedProgress,
                         ::testing::Values(ServerPair{Server::Sqlite, Server::Postgres, "SQLiteToPostgreSQL"}),
                         serverPairName);

}  // namespace
}  // namespace vumo::testing
