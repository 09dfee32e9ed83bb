// The roads of the array path, each taken on purpose: COPY into PostgreSQL, one INSERT of
// many rows into PostgreSQL and SQLite, parameter arrays into every server. Whatever the
// road, the same values arrive and a refused row is the only one refused. Statements that
// are no plain INSERT, and the caller's transaction, keep to parameter arrays.

#include <gtest/gtest.h>

#include <cstdlib>

#include "transfer_roads.h"
#include "transfer_test_support.h"
#include "vumo/vumo.h"

namespace vumo::testing {
namespace {

TEST_P(TransferRoad, EveryFixtureValueArrives) {
    const std::string from = source_.table("road_src"), to = target_.table("road_dst");
    ASSERT_TRUE(createFixture(source_.conn(), source_.dialect, from, 1203, false));
    ASSERT_TRUE(createEmptyFixture(target_.conn(), target_.dialect, to));
    const std::string columns = arrayColumnList(source_.dialect);
    const Moved moved = transfer(to, from, columns);
    ASSERT_EQ(moved.result, 1203) << lastSqlError(target_.conn());
    EXPECT_EQ(moved.ok, 1203);
    EXPECT_EQ(moved.bad, 0);
    EXPECT_EQ(rowsBy(GetParam().road, lastRoadUse()), 1203) << "every row by the case's road";
    EXPECT_TRUE(sameTables(from, to, columns));
}

// Texts with the characters COPY escapes, the NULL mark as a text, non-ASCII texts, texts as
// long as their column, every byte value, empty values beside NULLs.
TEST_P(TransferRoad, TextsAndBytesArriveWhole) {
    const std::string from = source_.table("road_bytes_src"), to = target_.table("road_bytes_dst");
    const std::string table = " (id INTEGER PRIMARY KEY, name VARCHAR(250), code " +
                              std::string(GetParam().server == Server::Postgres ? "BYTEA" : "VARBINARY(255)") + ")";
    ASSERT_TRUE(executeSql(
        source_.conn(), "CREATE TABLE " + from + " (id INTEGER PRIMARY KEY, name VARCHAR(250), code VARBINARY(255))"));
    ASSERT_TRUE(executeSql(target_.conn(), "CREATE TABLE " + to + table));
    const std::string texts[] = {"tab\there", "line\nbreak\r\nend", "back\\slash \\N \\x41", "\\N",
                                 "",          "Grüße – 東京 ñ",     std::string(250, 'w'),   "'quoted' \"double\""};
    std::string allBytes;
    for (int b = 0; b < 255; ++b) allBytes += "0123456789ABCDEF"[b >> 4], allBytes += "0123456789ABCDEF"[b & 15];
    const std::string bytes[] = {"X'" + allBytes + "'", "X''", "X'00'", "NULL", "X'5C4E'"};
    for (int id = 1; id <= 600; id += 100) {
        std::string values;
        for (int i = id; i < id + 100; ++i) {
            const std::string name = i % 11 == 0 ? "NULL" : sqlText(texts[i % 8]);
            values += (values.empty() ? "(" : ", (") + std::to_string(i) + ", " + name + ", " + bytes[i % 5] + ")";
        }
        ASSERT_TRUE(executeSql(source_.conn(), "INSERT INTO " + from + " VALUES " + values));
    }
    const Moved moved = transfer(to, from, "id, name, code");
    ASSERT_EQ(moved.result, 600) << lastSqlError(target_.conn());
    EXPECT_EQ(moved.bad, 0) << lastSqlError(target_.conn());
    EXPECT_EQ(rowsBy(GetParam().road, lastRoadUse()), 600);
    EXPECT_TRUE(sameTables(from, to, "id, name, code"));
}

// Floating-point values from SQLite arrive as the same numbers, into a floating-point column
// and into a decimal one whose scale holds them: none is cut to a few decimals or digits on its
// way, and the forms with an exponent are taken by both.
TEST_P(TransferRoad, NumbersArriveExactly) {
    struct Case {
        const char* literal;
        double value;
        bool fitsTheDecimal;
    };
    const std::vector<Case> cases = {
        {"1.25", 1.25, true},
        {"0.1", 0.1, true},
        {"1e-7", 1e-7, true},
        {"123456.789012345", 123456.789012345, true},
        {"0.000123456789012", 0.000123456789012, false},
        {"-0.0", -0.0, true},
        {"1e300", 1e300, false},
        {"-2.5e-300", -2.5e-300, false},
        {"12345678901234.5", 12345678901234.5, true},
        {"123456789.123456789", 123456789.123456789, true},
        {"0.3333333333333333", 0.3333333333333333, false},
        {"9007199254740993", 9007199254740993.0, true},
    };
    const std::string from = source_.table("numbers_src"), to = target_.table("numbers_dst");
    const bool postgres = GetParam().server == Server::Postgres;
    const std::string floating = postgres ? "DOUBLE PRECISION" : "DOUBLE";
    ASSERT_TRUE(executeSql(source_.conn(), "CREATE TABLE " + from + " (id INTEGER PRIMARY KEY, d DOUBLE, n DOUBLE)"));
    ASSERT_TRUE(executeSql(target_.conn(),
                           "CREATE TABLE " + to + " (id INTEGER PRIMARY KEY, d " + floating + ", n DECIMAL(40,12))"));
    // More rows than one row set, so that COPY carries them.
    const int rows = 1200;
    std::string values;
    for (int id = 1; id <= rows; ++id) {
        const Case& c = cases[static_cast<size_t>(id) % cases.size()];
        values += (values.empty() ? "(" : ", (") + std::to_string(id) + ", " + c.literal + ", " +
                  (c.fitsTheDecimal ? c.literal : "NULL") + ")";
    }
    ASSERT_TRUE(executeSql(source_.conn(), "INSERT INTO " + from + " VALUES " + values));
    const Moved moved = transfer(to, from, "id, d, n");
    ASSERT_EQ(moved.result, rows) << lastSqlError(target_.conn());
    EXPECT_EQ(moved.bad, 0);
    EXPECT_EQ(rowsBy(GetParam().road, lastRoadUse()), rows);
    // SQLite's driver gives a real's text of 15 significant digits: SQLite's own text of 17 is read.
    const std::string read = GetParam().server == Server::Sqlite
                                 ? "SELECT id, printf('%!.17g', d), printf('%!.17g', n) FROM "
                                 : "SELECT id, d, n FROM ";
    const Rows arrived = readRows(target_.conn(), read + to + " ORDER BY id");
    ASSERT_EQ(arrived.size(), static_cast<size_t>(rows));
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[(i + 1) % cases.size()];
        const Row& row = arrived[i];
        SCOPED_TRACE(c.literal);
        ASSERT_TRUE(row[1] && (row[2] || !c.fitsTheDecimal));
        EXPECT_EQ(std::strtod(row[1]->c_str(), nullptr), c.value) << *row[1];
        if (c.fitsTheDecimal) {
            EXPECT_EQ(std::strtod(row[2]->c_str(), nullptr), c.value) << *row[2];
        }
    }
}

// The destination holds key 1250 already, in the middle of the third row set (and of the
// second COPY): that row alone is refused, logged and listed as bad; every other is written
// once and listed as written.
TEST_P(TransferRoad, ADuplicateKeyInTheMiddleIsTheOnlyBadRow) { expectTheTakenKeyAloneRefused(false); }

// The source fails in the fifth row set: the rows the destination holds are exactly those
// counted and listed as written.
TEST_P(TransferRoad, ASourceFailingMidwayCountsWhatWasWritten) { expectWhatWasWrittenCountedWhenTheSourceFails(false); }

INSTANTIATE_TEST_SUITE_P(Roads, TransferRoad,
                         ::testing::Values(RoadCase{Server::Postgres, Road::Copy, "CopyIntoPostgreSQL"},
                                           RoadCase{Server::Postgres, Road::MultiRow, "MultiRowIntoPostgreSQL"},
                                           RoadCase{Server::Postgres, Road::ParameterArrays, "ArraysIntoPostgreSQL"},
                                           RoadCase{Server::Sqlite, Road::MultiRow, "MultiRowIntoSQLite"},
                                           RoadCase{Server::Sqlite, Road::ParameterArrays, "ArraysIntoSQLite"},
                                           RoadCase{Server::Sqlite, Road::SqliteFile, "SqliteApiIntoSQLite"},
                                           RoadCase{Server::MariaDb, Road::ParameterArrays, "ArraysIntoMariaDB"}),
                         roadCaseName);

// The row path into SQLite commits in groups, not once per row: a refused row is refused
// alone, and when the source fails part-way the rows written before are committed, counted
// and listed, and only they.
class RowPathIntoSqlite : public ::testing::Test, public TransferFixture {
protected:
    void SetUp() override {
        useFreshFiles();
        roadSettings().rowsPerGroup = 1000;
    }
    void TearDown() override {
        roadSettings() = RoadSettings{};
        closeFiles();
    }
};

TEST_F(RowPathIntoSqlite, CommitsInGroupsAndKeepsWhatItCounted) {
    Side file, target;
    file.channel = std::make_unique<OpenChannel>(freshSqliteFile());
    ASSERT_GE(file.conn(), 0) << lastSqlError(-1);
    file.dialect = transferDialect(Server::Sqlite);
    OPEN_SIDE(target, Server::Sqlite);
    const std::string from = file.table("groups_src"), to = target.table("groups_dst");
    ASSERT_TRUE(createFixture(file.conn(), file.dialect, from, 2500, false));
    ASSERT_TRUE(createEmptyFixture(target.conn(), target.dialect, to));
    ASSERT_TRUE(executeSql(target.conn(), "INSERT INTO " + to + " (id, name) VALUES (1250, 'taken')"));
    ASSERT_EQ(OpenOkRecordFile(path("ok.xml").c_str(), "id"), 0);
    const std::string read =
        "SELECT id, CASE WHEN id = 2200 THEN abs(-9223372036854775807 - 1) ELSE name END FROM " + from + " ORDER BY id";
    int32_t ok = -1, bad = -1;
    const int32_t result =
        TransferBlobData(insertStatement(to, "id, name").c_str(), target.conn(), read.c_str(), file.conn(), &ok, &bad);
    closeFiles();
    EXPECT_LT(result, 0);
    EXPECT_EQ(ok, 2198);
    EXPECT_EQ(bad, 1);
    EXPECT_EQ(readRows(target.conn(), "SELECT id FROM " + to).size(), static_cast<size_t>(ok) + 1);
    EXPECT_EQ(occurrences(fileText(path("ok.xml")), "<z:row "), static_cast<size_t>(ok));
}

// Timestamps go to MariaDB in parameter arrays as texts (its driver keeps memory for every
// timestamp structure of an array it converts), in one INSERT of many rows as structures: by
// either road, fractions of a second, NULLs and the last second of a day arrive as they were.
TEST(TimestampTexts, TimestampsArriveWholeInMariaDB) {
    Side source, target;
    OPEN_SIDE(source, Server::Sqlite);
    OPEN_SIDE(target, Server::MariaDb);
    const std::string from = source.table("stamp_src"), to = target.table("stamp_dst");
    ASSERT_TRUE(executeSql(source.conn(), "CREATE TABLE " + from + " (id INTEGER PRIMARY KEY, stamp TIMESTAMP)"));
    ASSERT_TRUE(executeSql(target.conn(), "CREATE TABLE " + to + " (id INTEGER PRIMARY KEY, stamp DATETIME(6))"));
    const char* const stamps[] = {"'2024-02-29 13:45:10.123456'", "NULL", "'1999-12-31 23:59:59'",
                                  "'0001-01-01 00:00:00'"};
    std::string values;
    for (int id = 1; id <= 1200; ++id)
        values += (id == 1 ? "(" : ", (") + std::to_string(id) + ", " + stamps[id % 4] + ")";
    ASSERT_TRUE(executeSql(source.conn(), "INSERT INTO " + from + " VALUES " + values));
    const std::optional<std::string> expected[] = {"2024-02-29 13:45:10.123456", std::nullopt,
                                                   "1999-12-31 23:59:59.000000", "0001-01-01 00:00:00.000000"};
    for (const Road road : {Road::ParameterArrays, Road::MultiRow}) {
        SCOPED_TRACE(road == Road::MultiRow ? "one INSERT of many rows" : "parameter arrays");
        ASSERT_TRUE(executeSql(target.conn(), "DELETE FROM " + to));
        openOnly(road);
        int32_t ok = -1, bad = -1;
        const int32_t result = TransferData(insertStatement(to, "id, stamp").c_str(), target.conn(),
                                            ("SELECT id, stamp FROM " + from).c_str(), source.conn(), &ok, &bad);
        roadSettings() = RoadSettings{};
        ASSERT_EQ(result, 1200) << lastSqlError(target.conn());
        EXPECT_EQ(bad, 0);
        EXPECT_EQ(rowsBy(road, lastRoadUse()), 1200);
        const Rows rows = readRows(target.conn(), "SELECT CAST(stamp AS CHAR) FROM " + to + " ORDER BY id");
        ASSERT_EQ(rows.size(), 1200u);
        for (int id = 1; id <= 1200; id += 97) EXPECT_EQ(rows[static_cast<size_t>(id - 1)][0], expected[id % 4]) << id;
    }
}

// Every road open, as users have them.
class DefaultRoads : public ::testing::TestWithParam<DriverCase>, public TransferFixture {
protected:
    void SetUp() override {
        useFreshFiles();
        OPEN_SIDE(source_, Server::Sqlite);
        OPEN_SIDE(target_, GetParam().server);
        from_ = source_.table("keep_src");
        to_ = target_.table("keep_dst");
        ASSERT_TRUE(createFixture(source_.conn(), source_.dialect, from_, 1203, false));
        ASSERT_TRUE(createEmptyFixture(target_.conn(), target_.dialect, to_));
    }
    void TearDown() override { closeFiles(); }

    // Moves id and name by the write statement; the rows each road wrote.
    RoadUse transfer(const std::string& write, const std::string& read = "id, name") {
        int32_t ok = -1, bad = -1;
        const int32_t result = TransferData(write.c_str(), target_.conn(),
                                            ("SELECT " + read + " FROM " + from_).c_str(), source_.conn(), &ok, &bad);
        EXPECT_GE(result, 0) << write << ": " << lastSqlError(target_.conn());
        EXPECT_EQ(ok, 1203) << write;
        EXPECT_EQ(bad, 0) << write;
        return lastRoadUse();
    }

    size_t targetRows() { return readRows(target_.conn(), "SELECT id FROM " + to_).size(); }

    Side source_, target_;
    std::string from_, to_;
};

TEST_P(DefaultRoads, APlainInsertTakesTheDriversFastestRoad) {
    const RoadUse use = transfer(insertStatement(to_, "id, name"));
    const int64_t expected[] = {GetParam().server == Server::Postgres ? 1203 : 0,
                                GetParam().server == Server::Sqlite ? 1203 : 0,
                                GetParam().server == Server::MariaDb ? 1203 : 0};
    EXPECT_EQ(use.copied, expected[0]);
    EXPECT_EQ(use.attached, expected[1]) << "from a SQLite file into a SQLite file, inside SQLite";
    EXPECT_EQ(use.parameterArrays, expected[2]) << "MariaDB's driver sends arrays in bulk";
}

TEST_P(DefaultRoads, OtherStatementsKeepToParameterArrays) {
    const std::string statements[] = {
        "INSERT INTO " + to_ + " (id, name, small) VALUES (?, ?, 7)",
        "UPDATE " + to_ + " SET name = ? WHERE id = ? OR id = ?",
    };
    for (const std::string& write : statements) {
        const bool update = write.starts_with("UPDATE");
        const RoadUse use = transfer(write, update ? "name, id, id" : "id, name");
        EXPECT_EQ(use.parameterArrays, 1203) << write;
        EXPECT_EQ(use.copied + use.multiRow + use.setUpdated, 0) << write;
    }
    EXPECT_EQ(targetRows(), 1203u);
}

TEST_P(DefaultRoads, APlainUpdateGoesAsSets) {
    transfer(insertStatement(to_, "id, name"));
    const RoadUse use = transfer("UPDATE " + to_ + " SET name = ? WHERE id = ?", "name, id");
    EXPECT_EQ(use.setUpdated, 1203);
    EXPECT_EQ(use.copied + use.multiRow + use.parameterArrays, 0);
    EXPECT_EQ(targetRows(), 1203u);
}

TEST_P(DefaultRoads, TheCallersTransactionKeepsToParameterArrays) {
    ASSERT_EQ(BeginTrans(target_.conn()), 0);
    const RoadUse use = transfer(insertStatement(to_, "id, name"));
    EXPECT_EQ(use.parameterArrays, 1203);
    EXPECT_EQ(use.copied + use.multiRow, 0);
    ASSERT_EQ(RollbackTrans(target_.conn()), 0);
    EXPECT_EQ(targetRows(), 0u) << "nothing written outside the caller's transaction";
}

INSTANTIATE_TEST_SUITE_P(Drivers, DefaultRoads, ::testing::ValuesIn(allDrivers()), driverCaseName);

// A temporary table of the ODBC session is not the second session's to see: COPY cannot
// serve, and one INSERT of many rows does.
TEST(CopyRoad, ATableTheSecondSessionCannotSeeTakesTheMultiRowInsert) {
    Side source, target;
    OPEN_SIDE(source, Server::Sqlite);
    OPEN_SIDE(target, Server::Postgres);
    const std::string from = source.table("temp_src"), to = uniqueTableName("temp_dst");
    ASSERT_TRUE(createFixture(source.conn(), source.dialect, from, 1203, false));
    ASSERT_TRUE(
        executeSql(target.conn(), "CREATE TEMPORARY TABLE " + to + " (id INTEGER PRIMARY KEY, name VARCHAR(40))"));
    int32_t ok = -1, bad = -1;
    ASSERT_EQ(TransferData(insertStatement(to, "id, name").c_str(), target.conn(),
                           ("SELECT id, name FROM " + from).c_str(), source.conn(), &ok, &bad),
              1203)
        << lastSqlError(target.conn());
    EXPECT_EQ(lastRoadUse().copied, 0);
    EXPECT_EQ(lastRoadUse().multiRow, 1203);
    EXPECT_EQ(readRows(target.conn(), "SELECT id FROM " + to).size(), 1203u);
}

}  // namespace
}  // namespace vumo::testing
