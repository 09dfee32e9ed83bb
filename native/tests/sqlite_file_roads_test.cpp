// Transfers into SQLite files through SQLite's own interface, and between two SQLite files by
// one INSERT ... SELECT inside SQLite. Whatever the road, the destination holds the values the
// driver's roads store, and the counts, the log and the record files are theirs; a refused
// row is the only one refused.

#include <gtest/gtest.h>

#include <filesystem>

#include "sqlite_file.h"
#include "transfer_roads.h"
#include "transfer_test_support.h"
#include "vumo/vumo.h"

namespace vumo::testing {
namespace {

struct Moved {
    int32_t result = 0;
    int32_t ok = -1;
    int32_t bad = -1;
    RoadUse use;
    std::string log, okRecords, badRecords;
};

// The settings of the driver's own roads, the reference of every comparison.
void driversRoadsOnly() {
    roadSettings() = RoadSettings{};
    roadSettings().sqliteFile = false;
    roadSettings().attach = false;
}

// Every value of the table exactly as SQLite stores it (type and bytes), row by row.
Rows storedValues(int32_t conn, const std::string& table, const std::string& columnList) {
    std::string values;
    for (const std::string& column : columnNames(columnList))
        values += (values.empty() ? "" : " || '|' || ") + std::string("typeof(") + column + ") || ':' || quote(" +
                  column + ")";
    return readRows(conn, "SELECT " + values + " FROM " + table + " ORDER BY id");
}

class SqliteFileRoadTest : public TransferFixture {
protected:
    static void openEveryRoad() { roadSettings() = RoadSettings{}; }

    // Moves the rows with the log and both record files open (fields id and name), and keeps
    // what each file holds.
    Moved transferListed(const Side& source, const Side& target, const std::string& to, const std::string& read,
                         const std::string& columns, const std::string& stem) {
        useFreshFiles();
        EXPECT_EQ(OpenLogFile(path(stem + ".log").c_str()), 0);
        EXPECT_EQ(SetLogFields("id, name"), 0);
        EXPECT_EQ(OpenBadRecordFile(path(stem + "_bad.xml").c_str(), "id, name"), 0);
        EXPECT_EQ(OpenOkRecordFile(path(stem + "_ok.xml").c_str(), "id, name"), 0);
        Moved moved = transfer(source, target, to, read, columns);
        closeFiles();
        moved.log = fileText(path(stem + ".log"));
        moved.okRecords = fileText(path(stem + "_ok.xml"));
        moved.badRecords = fileText(path(stem + "_bad.xml"));
        return moved;
    }

    Moved transfer(const Side& source, const Side& target, const std::string& to, const std::string& read,
                   const std::string& columns) {
        Moved moved;
        moved.result = TransferData(insertStatement(to, columns).c_str(), target.conn(), read.c_str(), source.conn(),
                                    &moved.ok, &moved.bad);
        moved.use = lastRoadUse();
        return moved;
    }
};

// Sources of every server into a SQLite file: SQLite's interface writes what the driver's
// roads write, with the same counts, log and record files, around a key the destination holds
// already in the middle of the third row set.
class IntoSqliteFile : public SqliteFileRoadTest, public ::testing::TestWithParam<DriverCase> {
protected:
    void SetUp() override {
        useFreshFiles();
        OPEN_SIDE(source_, GetParam().server);
        OPEN_SIDE(target_, Server::Sqlite);
    }
    void TearDown() override {
        openEveryRoad();
        closeFiles();
    }

    Side source_, target_;
};

TEST_P(IntoSqliteFile, WritesWhatTheDriverWritesAndListsTheSame) {
    const std::string from = source_.table("file_src");
    ASSERT_TRUE(createFixture(source_.conn(), source_.dialect, from, 2500, false));
    const std::string columns = arrayColumnList(source_.dialect);
    const std::string read = "SELECT " + columns + " FROM " + from + " ORDER BY id";
    Moved byRoad[2];
    std::string tables[2];
    for (int road = 0; road < 2; ++road) {
        tables[road] = target_.table(road == 0 ? "file_driver" : "file_api");
        ASSERT_TRUE(createEmptyFixture(target_.conn(), target_.dialect, tables[road]));
        ASSERT_TRUE(executeSql(target_.conn(), "INSERT INTO " + tables[road] + " (id, name) VALUES (1250, 'taken')"));
        if (road == 0)
            driversRoadsOnly();
        else
            openOnly(Road::SqliteFile);
        byRoad[road] = transferListed(source_, target_, tables[road], read, columns, tables[road]);
        ASSERT_GE(byRoad[road].result, 0) << lastSqlError(target_.conn());
    }
    const Moved& driver = byRoad[0];
    const Moved& api = byRoad[1];
    EXPECT_EQ(api.use.sqliteFile, 2000) << "every row set but the one with the taken key";
    EXPECT_EQ(driver.use.sqliteFile, 0);
    EXPECT_EQ(api.result, driver.result);
    EXPECT_EQ(api.ok, 2499);
    EXPECT_EQ(api.bad, 1);
    std::string log = api.log;
    log.replace(log.find(tables[1]), tables[1].size(), tables[0]);
    EXPECT_EQ(log, driver.log) << "the same line, SQLite's reason naming the table";
    EXPECT_EQ(occurrences(api.log, "\r\n"), 1u) << api.log;
    EXPECT_EQ(api.log.find("1250"), 0u) << api.log;
    EXPECT_EQ(api.okRecords, driver.okRecords);
    EXPECT_EQ(api.badRecords, driver.badRecords);
    EXPECT_EQ(occurrences(api.badRecords, "<z:row "), 1u);
    EXPECT_EQ(occurrences(api.okRecords, "<z:row "), 2499u);
    EXPECT_EQ(storedValues(target_.conn(), tables[1], columns), storedValues(target_.conn(), tables[0], columns));
}

INSTANTIATE_TEST_SUITE_P(Sources, IntoSqliteFile, ::testing::ValuesIn(allDrivers()), driverCaseName);

// Between two SQLite files, rows go by one INSERT ... SELECT inside SQLite unless something
// asks for them one by one.
class BetweenSqliteFiles : public SqliteFileRoadTest, public ::testing::Test {
protected:
    void SetUp() override {
        useFreshFiles();
        OPEN_SIDE(source_, Server::Sqlite);
        OPEN_SIDE(target_, Server::Sqlite);
    }
    void TearDown() override {
        VumoUnadvise(recordProgress);
        openEveryRoad();
        closeFiles();
    }

    ::testing::AssertionResult sameTables(const std::string& from, const std::string& to, const std::string& columns) {
        return sameRows(source_.conn(), "SELECT " + columns + " FROM " + from + " ORDER BY id", target_.conn(),
                        "SELECT " + columns + " FROM " + to + " ORDER BY id", columns);
    }

    Side source_, target_;
};

TEST_F(BetweenSqliteFiles, OneStatementMovesEveryValueWithItsProgress) {
    const std::string from = source_.table("att_src"), to = target_.table("att_dst");
    ASSERT_TRUE(createFixture(source_.conn(), source_.dialect, from, 1203, true));
    ASSERT_TRUE(createEmptyFixture(target_.conn(), target_.dialect, to));
    const std::string columns = allColumnList();
    ASSERT_EQ(VumoAdvise(recordProgress), 0);
    progressCalls.clear();
    const Moved moved = transfer(source_, target_, to, "SELECT " + columns + " FROM " + from + " ORDER BY id", columns);
    ASSERT_EQ(moved.result, 1203) << lastSqlError(target_.conn());
    EXPECT_EQ(moved.ok, 1203);
    EXPECT_EQ(moved.bad, 0);
    EXPECT_EQ(moved.use.attached, 1203);
    EXPECT_EQ(progressCalls,
              (std::vector<std::pair<int32_t, int32_t>>{{1203, 1}, {500, 2}, {1000, 2}, {1203, 2}, {1203, 3}}));
    EXPECT_TRUE(sameTables(from, to, columns));
}

// Values of a megabyte, NULLs beside empty values, and texts beyond ASCII arrive whole.
TEST_F(BetweenSqliteFiles, LongValuesNullsAndNonAsciiTextsArriveWhole) {
    const std::string from = source_.table("att_long_src"), to = target_.table("att_long_dst");
    const std::string table = " (id INTEGER PRIMARY KEY, name TEXT, note TEXT, data LONGVARBINARY)";
    ASSERT_TRUE(executeSql(source_.conn(), "CREATE TABLE " + from + table));
    ASSERT_TRUE(executeSql(target_.conn(), "CREATE TABLE " + to + table));
    ASSERT_TRUE(
        executeSql(source_.conn(), "INSERT INTO " + from +
                                       " VALUES (1, 'Grüße – 東京', printf('%.*c', 1048576, 'ä'), zeroblob(1048576)),"
                                       " (2, NULL, '', X''), (3, '', NULL, NULL),"
                                       " (4, 'ñ', printf('%.*c', 1048576, 'x'), randomblob(1048576))"));
    const Moved moved =
        transfer(source_, target_, to, "SELECT id, name, note, data FROM " + from, "id, name, note, data");
    ASSERT_EQ(moved.result, 4) << lastSqlError(target_.conn());
    EXPECT_EQ(moved.use.attached, 4);
    EXPECT_EQ(readRows(target_.conn(), "SELECT id, name, note, data FROM " + to + " ORDER BY id"),
              readRows(source_.conn(), "SELECT id, name, note, data FROM " + from + " ORDER BY id"));
}

// A key the destination holds already: nothing is written by the statement, and the other
// roads write every other row and list the refused one, as the driver's roads do.
TEST_F(BetweenSqliteFiles, ATakenKeyLeavesTheStatementForTheOtherRoads) {
    const std::string from = source_.table("att_dup_src"), to = target_.table("att_dup_dst");
    ASSERT_TRUE(createFixture(source_.conn(), source_.dialect, from, 2500, false));
    ASSERT_TRUE(createEmptyFixture(target_.conn(), target_.dialect, to));
    ASSERT_TRUE(executeSql(target_.conn(), "INSERT INTO " + to + " (id, name) VALUES (1250, 'taken')"));
    const std::string columns = arrayColumnList(source_.dialect);
    ASSERT_EQ(OpenLogFile(path("dup.log").c_str()), 0);
    ASSERT_EQ(SetLogFields("id"), 0);
    ASSERT_EQ(OpenBadRecordFile(path("bad.xml").c_str(), "id"), 0);
    const Moved moved = transfer(source_, target_, to, "SELECT " + columns + " FROM " + from, columns);
    closeFiles();
    ASSERT_GE(moved.result, 0) << lastSqlError(target_.conn());
    EXPECT_EQ(moved.ok, 2499);
    EXPECT_EQ(moved.bad, 1);
    EXPECT_EQ(moved.use.attached, 0);
    EXPECT_EQ(moved.use.sqliteFile, 2000);
    EXPECT_EQ(readRows(target_.conn(), "SELECT id FROM " + to).size(), 2500u) << "each key once";
    const std::string log = fileText(path("dup.log"));
    EXPECT_EQ(occurrences(log, "\r\n"), 1u) << log;
    EXPECT_EQ(log.find("1250 -- "), 0u) << log;
    EXPECT_EQ(occurrences(fileText(path("bad.xml")), "<z:row "), 1u);
}

// Rows the caller wants listed as written go by SQLite's interface, row set by row set; a
// caller's transaction on either side keeps the rows on the driver's roads, inside it.
TEST_F(BetweenSqliteFiles, ListedRowsAndTheCallersTransactionKeepOtherRoads) {
    const std::string from = source_.table("att_list_src"), to = target_.table("att_list_dst");
    ASSERT_TRUE(createFixture(source_.conn(), source_.dialect, from, 700, false));
    ASSERT_TRUE(createEmptyFixture(target_.conn(), target_.dialect, to));
    const std::string columns = arrayColumnList(source_.dialect);
    const std::string read = "SELECT " + columns + " FROM " + from + " WHERE id <= 600";
    ASSERT_EQ(OpenOkRecordFile(path("ok.xml").c_str(), "id"), 0);
    const Moved listed = transfer(source_, target_, to, read, columns);
    closeFiles();
    ASSERT_EQ(listed.result, 600) << lastSqlError(target_.conn());
    EXPECT_EQ(listed.use.attached, 0);
    EXPECT_EQ(listed.use.sqliteFile, 600);
    EXPECT_EQ(occurrences(fileText(path("ok.xml")), "<z:row "), 600u);

    ASSERT_EQ(BeginTrans(source_.conn()), 0);
    const Moved inTransaction =
        transfer(source_, target_, to, "SELECT " + columns + " FROM " + from + " WHERE id > 600", columns);
    ASSERT_EQ(CommitTrans(source_.conn()), 0);
    ASSERT_EQ(inTransaction.result, 100) << lastSqlError(target_.conn());
    EXPECT_EQ(inTransaction.use.attached, 0);
    EXPECT_EQ(inTransaction.use.sqliteFile, 100);
    EXPECT_TRUE(sameTables(from, to, columns));
}

// A table that only the destination holds is not found by the read statement, as on the
// driver's roads; the source's own table of the destination's name is the one read.
TEST_F(BetweenSqliteFiles, TheReadStatementReadsOnlyTheSource) {
    const std::string only = target_.table("att_only_dst"), to = target_.table("att_into");
    ASSERT_TRUE(executeSql(target_.conn(), "CREATE TABLE " + only + " (id INTEGER PRIMARY KEY, name TEXT)"));
    ASSERT_TRUE(executeSql(target_.conn(), "INSERT INTO " + only + " VALUES (1, 'destination')"));
    ASSERT_TRUE(executeSql(target_.conn(), "CREATE TABLE " + to + " (id INTEGER PRIMARY KEY, name TEXT)"));
    Moved moved = transfer(source_, target_, to, "SELECT id, name FROM " + only, "id, name");
    EXPECT_LT(moved.result, 0) << "no such table in the source";
    EXPECT_EQ(moved.use.attached, 0);

    const std::string same = source_.table("att_into");
    ASSERT_TRUE(executeSql(source_.conn(), "CREATE TABLE " + same + " (id INTEGER PRIMARY KEY, name TEXT)"));
    ASSERT_TRUE(executeSql(source_.conn(), "INSERT INTO " + same + " VALUES (7, 'source')"));
    moved = transfer(source_, target_, to, "SELECT id, name FROM " + same, "id, name");
    ASSERT_EQ(moved.result, 1) << lastSqlError(target_.conn());
    EXPECT_EQ(moved.use.attached, 1);
    EXPECT_EQ(readRows(target_.conn(), "SELECT id, name FROM " + to),
              (Rows{{std::optional<std::string>("7"), std::optional<std::string>("source")}}));
}

// Both aliases on one file, one through the SQLite data source of odbc.ini: the statement runs
// on that file alone.
TEST_F(BetweenSqliteFiles, OneFileThroughItsDataSource) {
    Side dataSource;
    TARNWICK_REQUIRE_SOURCE(sqlite, Server::Sqlite);
    dataSource.channel = std::make_unique<OpenChannel>(sqlite.nativeConnectionString());
    ASSERT_GE(dataSource.conn(), 0) << lastSqlError(-1);
    dataSource.dialect = transferDialect(Server::Sqlite);
    Side file;
    file.channel = std::make_unique<OpenChannel>(tarnwick::testing::sqliteFile());
    ASSERT_GE(file.conn(), 0) << lastSqlError(-1);
    file.dialect = dataSource.dialect;
    const std::string from = dataSource.table("att_one_src"), to = dataSource.table("att_one_dst");
    ASSERT_TRUE(createFixture(dataSource.conn(), dataSource.dialect, from, 600, false));
    ASSERT_TRUE(createEmptyFixture(dataSource.conn(), dataSource.dialect, to));
    const std::string columns = arrayColumnList(dataSource.dialect);
    const Moved moved = transfer(file, dataSource, to, "SELECT " + columns + " FROM " + from, columns);
    ASSERT_EQ(moved.result, 600) << lastSqlError(dataSource.conn());
    EXPECT_EQ(moved.use.attached, 600);
    EXPECT_TRUE(sameRows(file.conn(), "SELECT " + columns + " FROM " + from + " ORDER BY id", dataSource.conn(),
                         "SELECT " + columns + " FROM " + to + " ORDER BY id", columns));
}

// Only a plain local file that the driver writes as SQLite's interface does is written beside
// it: every other data source keeps the driver's roads.
TEST(SqliteDataSourceFile, OnlyAWritablePlainFileIsWrittenBesideTheDriver) {
    const std::string file = freshSqliteFile();
    const std::string folder = std::filesystem::path(file).parent_path().string();
    struct Case {
        SqliteDataSourceSettings settings;
        bool written;
        const char* what;
    } const cases[] = {
        {{file}, true, "a plain file"},
        {{file, false, false, false, true}, true, "a plain file with foreign keys"},
        {{file, true}, false, "a read-only data source"},
        {{file, false, true}, false, "timestamps as Julian days"},
        {{file, false, false, true}, false, "extensions of its own"},
        {{":memory:"}, false, "an in-memory database"},
        {{""}, false, "no database"},
        {{"file:" + file + "?mode=rw"}, false, "a URI"},
        {{folder}, false, "a folder"},
        {{folder + "/missing.sqlite"}, false, "a missing file"},
    };
    for (const Case& c : cases) {
        const std::optional<SqliteFileLocation> location = writableFileOf(c.settings);
        EXPECT_EQ(location.has_value(), c.written) << c.what;
        if (location) {
            EXPECT_EQ(location->foreignKeys, c.settings.foreignKeys) << c.what;
        }
    }
}

}  // namespace
}  // namespace vumo::testing
