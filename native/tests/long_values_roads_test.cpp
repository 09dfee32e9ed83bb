// Rows with long values (long texts, long binary values, up to a megabyte) go by the bulk
// roads into PostgreSQL and MariaDB: read a row at a time, written in row sets by COPY, one
// INSERT of many rows or parameter arrays. The chosen-data transfer writes by the same roads.
// Whatever the road, every value arrives whole and a refused row is the only one refused; with
// every road open, each kind of row takes the faster one.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "transfer_roads.h"
#include "transfer_test_support.h"
#include "vumo/vumo.h"

namespace vumo::testing {
namespace {

// A text of about a megabyte with non-ASCII characters and every character COPY escapes.
std::string megabyteText() {
    std::string text;
    while (text.size() < (1u << 20)) text += "Grüße\t東京\\N\\x41 – \r\nend ";
    return text;
}

// Row 1 of the fixture holds long values of 70,000 characters and 40,000 bytes already; rows
// 700 and 1000 get a megabyte each (700 a text and random bytes, 1000 random bytes alone).
::testing::AssertionResult createLongFixture(int32_t conn, const TransferDialect& dialect, const std::string& table,
                                             int rows) {
    ::testing::AssertionResult created = createFixture(conn, dialect, table, rows, true);
    if (!created) return created;
    created = executeSql(conn, "UPDATE " + table + " SET note = " + sqlText(megabyteText()) +
                                   ", picture = randomblob(1048576) WHERE id = 700");
    if (!created) return created;
    return executeSql(conn, "UPDATE " + table + " SET picture = randomblob(1048577) WHERE id = 1000");
}

// The roads of TransferRoad, into PostgreSQL and MariaDB, with long values.
class LongValuesRoad : public TransferRoad {};

TEST_P(LongValuesRoad, EveryValueArrivesWholeByTheRoad) {
    const std::string from = source_.table("long_src"), to = target_.table("long_dst");
    ASSERT_TRUE(createLongFixture(source_.conn(), source_.dialect, from, 1203));
    ASSERT_TRUE(createEmptyFixture(target_.conn(), target_.dialect, to));
    const Moved moved = transfer(to, from, allColumnList());
    ASSERT_EQ(moved.result, 1203) << lastSqlError(target_.conn());
    EXPECT_EQ(moved.ok, 1203);
    EXPECT_EQ(moved.bad, 0) << lastSqlError(target_.conn());
    EXPECT_EQ(rowsBy(GetParam().road, lastRoadUse()), 1203) << "every row by the case's road";
    EXPECT_TRUE(sameTables(from, to, allColumnList()));
}

TEST_P(LongValuesRoad, ADuplicateKeyInTheMiddleIsTheOnlyBadRow) { expectTheTakenKeyAloneRefused(true); }

INSTANTIATE_TEST_SUITE_P(Roads, LongValuesRoad,
                         ::testing::Values(RoadCase{Server::Postgres, Road::Copy, "CopyIntoPostgreSQL"},
                                           RoadCase{Server::Postgres, Road::MultiRow, "MultiRowIntoPostgreSQL"},
                                           RoadCase{Server::Postgres, Road::ParameterArrays, "ArraysIntoPostgreSQL"},
                                           RoadCase{Server::MariaDb, Road::MultiRow, "MultiRowIntoMariaDB"},
                                           RoadCase{Server::MariaDb, Road::ParameterArrays, "ArraysIntoMariaDB"}),
                         roadCaseName);

// With every road open, rows with a long binary value go into PostgreSQL by one INSERT of many
// rows, or by COPY where the settings ask for it (the case's road); rows whose only long values
// are texts go by COPY either way. Into MariaDB, rows with any long value go by one INSERT of
// many rows, rows without by parameter arrays. The chosen-data transfer takes the same roads.
class LongValuesOpenRoads : public LongValuesRoad {
protected:
    void SetUp() override {
        LongValuesRoad::SetUp();
        roadSettings() = RoadSettings{};
        roadSettings().rowsPerGroup = 1000;
        roadSettings().copyLongBinary = GetParam().road == Road::Copy;
    }
};

TEST_P(LongValuesOpenRoads, EachKindOfRowTakesItsRoad) {
    const std::string from = source_.table("open_src");
    ASSERT_TRUE(createLongFixture(source_.conn(), source_.dialect, from, 1203));
    const std::string all = allColumnList();
    // The fixture's columns without its long binary one, which comes last.
    const std::string texts = all.substr(0, all.rfind(", picture"));
    struct Case {
        const char* rows;
        Export by;
        std::string columns;
        Road road;
    };
    std::vector<Case> cases = {
        {"long binary values", Export::Data, all, GetParam().road},
        {"long binary values, chosen", Export::ChosenData, all, GetParam().road},
    };
    const bool postgres = GetParam().server == Server::Postgres;
    // The setting concerns long binary values alone.
    if (!roadSettings().copyLongBinary)
        cases.push_back({"long texts alone", Export::Data, texts, postgres ? Road::Copy : Road::MultiRow});
    cases.push_back({"no long values", Export::Data, arrayColumnList(source_.dialect),
                     postgres ? Road::Copy : Road::ParameterArrays});
    int table = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rows);
        const std::string to = target_.table("open_dst" + std::to_string(++table));
        ASSERT_TRUE(createEmptyFixture(target_.conn(), target_.dialect, to));
        int32_t ok = -1, bad = -1;
        const int32_t result = transferBy(c.by, insertStatement(to, c.columns), target_.conn(),
                                          "SELECT " + c.columns + " FROM " + from, from, source_.conn(), ok, bad);
        ASSERT_EQ(result, 1203) << lastSqlError(target_.conn());
        EXPECT_EQ(ok, 1203);
        EXPECT_EQ(bad, 0) << lastSqlError(target_.conn());
        EXPECT_EQ(rowsBy(c.road, lastRoadUse()), 1203);
        EXPECT_TRUE(sameTables(from, to, c.columns));
    }
}

TEST_P(LongValuesOpenRoads, ADuplicateKeyInTheMiddleIsTheOnlyBadRow) { expectTheTakenKeyAloneRefused(true); }

TEST_P(LongValuesOpenRoads, ASourceFailingMidwayCountsWhatWasWritten) {
    expectWhatWasWrittenCountedWhenTheSourceFails(true);
}

INSTANTIATE_TEST_SUITE_P(Roads, LongValuesOpenRoads,
                         ::testing::Values(RoadCase{Server::Postgres, Road::MultiRow, "AllOpenIntoPostgreSQL"},
                                           RoadCase{Server::Postgres, Road::Copy, "CopyAskedForIntoPostgreSQL"},
                                           RoadCase{Server::MariaDb, Road::MultiRow, "AllOpenIntoMariaDB"}),
                         roadCaseName);

// The spare PostgreSQL server stops once 1,200 rows with long values have been read: the
// transfer by the open roads ends with -5, nothing is listed as bad, and the rows the server
// holds afterwards are exactly those counted and listed as written.
bool spareStopped = false;

int32_t stopSpareAt1200Rows(int32_t count, int32_t phase) {
    if (phase == 2 && count >= 1200 && !spareStopped) spareStopped = tarnwick::testing::stopSparePostgres();
    return 0;
}

class LongValuesStoppedServer : public ::testing::Test, public TransferFixture {
protected:
    void SetUp() override { useFreshFiles(); }
    void TearDown() override {
        VumoUnadvise(stopSpareAt1200Rows);
        closeFiles();
        if (spareStopped) {
            EXPECT_TRUE(tarnwick::testing::startSparePostgres()) << "the spare server starts again";
        }
        spareStopped = false;
    }
};

TEST_F(LongValuesStoppedServer, TheRowsCountedAreTheCommittedOnes) {
    TARNWICK_REQUIRE_SPARE_POSTGRES(spare);
    Side source, target;
    OPEN_SIDE(source, Server::Sqlite);
    target.channel = std::make_unique<OpenChannel>(connectionStringFor(spare));
    ASSERT_GE(target.conn(), 0) << lastSqlError(-1);
    target.dialect = transferDialect(Server::Postgres);
    const std::string from = source.table("long_stop_src"), to = uniqueTableName("long_stop_dst");
    ASSERT_TRUE(createFixture(source.conn(), source.dialect, from, 2000, true));
    ASSERT_TRUE(fillLongColumnsOfGeneratedRows(source.conn(), from));
    ASSERT_TRUE(createEmptyFixture(target.conn(), target.dialect, to));
    ASSERT_EQ(OpenOkRecordFile(path("ok.xml").c_str(), "id"), 0);
    ASSERT_EQ(OpenBadRecordFile(path("bad.xml").c_str(), "id"), 0);
    ASSERT_EQ(VumoAdvise(stopSpareAt1200Rows), 0);

    const std::string columns = allColumnList();
    int32_t ok = 0, bad = 0;
    const int32_t result = TransferData(insertStatement(to, columns).c_str(), target.conn(),
                                        ("SELECT " + columns + " FROM " + from).c_str(), source.conn(), &ok, &bad);
    ASSERT_TRUE(spareStopped) << "the spare server was stopped";
    EXPECT_EQ(result, -5);
    EXPECT_EQ(bad, 0);
    closeFiles();
    EXPECT_EQ(occurrences(fileText(path("bad.xml")), "<z:row "), 0u);
    EXPECT_EQ(occurrences(fileText(path("ok.xml")), "<z:row "), static_cast<size_t>(ok));

    ASSERT_TRUE(tarnwick::testing::startSparePostgres());
    spareStopped = false;
    OpenChannel again(connectionStringFor(spare));
    ASSERT_GE(again.handle(), 0) << lastSqlError(-1);
    const size_t held = readRows(again.handle(), "SELECT id FROM " + to).size();
    executeSql(again.handle(), "DROP TABLE " + to);
    EXPECT_EQ(held, static_cast<size_t>(ok)) << "the rows counted as written are the committed ones";
    EXPECT_GE(held, 1000u) << "the row sets read before the server stopped were written";
    EXPECT_LT(held, 2000u);
}

// A value larger than MariaDB takes in one packet (max_allowed_packet, 16 MB for the target's
// session here) is that row's failure, listed in the bad-record file and logged with the
// server's reason; the rows before and after it arrive, by every road into MariaDB.
struct OversizeCase {
    Road road;
    Export which;
    const char* name;
};

class ValueOverThePacketLimit : public ::testing::TestWithParam<OversizeCase>, public TransferFixture {
protected:
    void SetUp() override {
        useFreshFiles();
        openOnly(GetParam().road);
    }
    void TearDown() override {
        roadSettings() = RoadSettings{};
        closeFiles();
    }
};

constexpr int kOversizeRows = 5;
constexpr int kOversizeRow = 3;

TEST_P(ValueOverThePacketLimit, IsThatRowsFailureAlone) {
    Side source, admin, target;
    OPEN_SIDE(source, Server::Sqlite);
    OPEN_SIDE(admin, Server::MariaDb);
    // The server's limit is read when a session starts: the target's alone gets the small one.
    const auto serverLimit = queryValues(admin.conn(), "SELECT @@GLOBAL.max_allowed_packet");
    ASSERT_EQ(serverLimit.size(), 1u);
    ASSERT_TRUE(serverLimit[0][0].has_value());
    ASSERT_TRUE(executeSql(admin.conn(), "SET GLOBAL max_allowed_packet = 16777216"));
    OPEN_SIDE(target, Server::MariaDb);
    ASSERT_TRUE(executeSql(admin.conn(), "SET GLOBAL max_allowed_packet = " + *serverLimit[0][0]));
    ASSERT_EQ(queryValues(target.conn(), "SELECT @@max_allowed_packet"),
              (std::vector<std::vector<std::optional<std::string>>>{{"16777216"}}));

    const std::string from = source.table("oversize_src"), to = target.table("oversize_dst");
    // Declared so that the SQLite driver reports a long binary column (a BLOB column it
    // reports as 255 bytes wide).
    ASSERT_TRUE(executeSql(source.conn(), "CREATE TABLE " + from + " (id INTEGER PRIMARY KEY, body LONGVARBINARY)"));
    ASSERT_TRUE(executeSql(source.conn(), "INSERT INTO " + from +
                                              " WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s "
                                              "WHERE i < " +
                                              std::to_string(kOversizeRows) +
                                              ") SELECT i, randomblob(CASE WHEN i = " + std::to_string(kOversizeRow) +
                                              " THEN 20 * 1048576 ELSE 70000 END) FROM s"));
    ASSERT_TRUE(executeSql(target.conn(), "CREATE TABLE " + to + " (id INTEGER PRIMARY KEY, body LONGBLOB)"));
    ASSERT_EQ(OpenLogFile(path("oversize.log").c_str()), 0);
    ASSERT_EQ(SetLogFields("id"), 0);
    ASSERT_EQ(OpenBadRecordFile(path("bad.xml").c_str(), "id"), 0);

    int32_t ok = -1, bad = -1;
    const int32_t result = transferBy(GetParam().which, insertStatement(to, "id, body"), target.conn(),
                                      "SELECT id, body FROM " + from, from, source.conn(), ok, bad);
    closeFiles();
    EXPECT_GE(result, 0) << lastSqlError(target.conn());
    EXPECT_EQ(ok, kOversizeRows - 1);
    EXPECT_EQ(bad, 1);
    const Rows ids = readRows(target.conn(), "SELECT id FROM " + to + " ORDER BY id");
    EXPECT_EQ(ids, (Rows{{"1"}, {"2"}, {"4"}, {"5"}}));
    const std::string badRows = fileText(path("bad.xml"));
    EXPECT_EQ(occurrences(badRows, "<z:row "), 1u) << badRows;
    EXPECT_EQ(occurrences(badRows, "id='3'"), 1u) << badRows;
    const std::string log = fileText(path("oversize.log"));
    EXPECT_EQ(log.find("3 -- "), 0u) << log;
    EXPECT_NE(log.find("max_allowed_packet"), std::string::npos) << "the server's reason: " << log;
}

INSTANTIATE_TEST_SUITE_P(Roads, ValueOverThePacketLimit,
                         ::testing::Values(OversizeCase{Road::MultiRow, Export::Data, "MultiRowIntoMariaDB"},
                                           OversizeCase{Road::ParameterArrays, Export::Data, "ArraysIntoMariaDB"},
                                           OversizeCase{Road::ParameterArrays, Export::BlobData, "RowPathIntoMariaDB"},
                                           OversizeCase{Road::MultiRow, Export::ChosenData, "ChosenRowsIntoMariaDB"}),
                         [](const ::testing::TestParamInfo<OversizeCase>& info) {
                             return std::string(info.param.name);
                         });

// The SQLite driver says a BLOB column holds 255 bytes; its values of any length arrive
// whole, by TransferData and by the chosen-data transfer.
class SqliteBlobs : public IntoDriverTest {};

TEST_P(SqliteBlobs, ValuesOfAnyLengthArriveWhole) {
    const std::string from = source_.table("blob_src");
    ASSERT_TRUE(executeSql(source_.conn(), "CREATE TABLE " + from + " (id INTEGER PRIMARY KEY, data BLOB)"));
    ASSERT_TRUE(
        executeSql(source_.conn(), "INSERT INTO " + from +
                                       " WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < "
                                       "1200) SELECT i, CASE WHEN i % 50 = 0 THEN NULL ELSE randomblob(i * 9) END "
                                       "FROM s"));
    for (const Export which : {Export::Data, Export::ChosenData}) {
        SCOPED_TRACE(exportName(which));
        const std::string to = target_.table(which == Export::Data ? "blob_dst" : "blob_chosen_dst");
        ASSERT_TRUE(executeSql(target_.conn(), "CREATE TABLE " + to + " (id INTEGER PRIMARY KEY, data " +
                                                   target_.dialect.longBinaryType + ")"));
        int32_t ok = -1, bad = -1;
        const int32_t result = transferBy(which, insertStatement(to, "id, data"), target_.conn(),
                                          "SELECT id, data FROM " + from, from, source_.conn(), ok, bad);
        ASSERT_GE(result, 0) << lastSqlError(target_.conn());
        EXPECT_EQ(ok, 1200);
        EXPECT_EQ(bad, 0) << lastSqlError(target_.conn());
        EXPECT_TRUE(sameRows(source_.conn(), "SELECT id, data FROM " + from + " ORDER BY id", target_.conn(),
                             "SELECT id, data FROM " + to + " ORDER BY id", "id, picture"));
    }
}

INSTANTIATE_TEST_SUITE_P(Drivers, SqliteBlobs, ::testing::Values(allDrivers()[1], allDrivers()[2]), driverCaseName);

// The chosen-data transfer with every road open: the control rows pick every source row but
// a few (and a key with no source row), the destination holds one of the picked keys already.
class ChosenRowsInSets : public IntoDriverTest {
protected:
    void SetUp() override {
        IntoDriverTest::SetUp();
        if (HasFatalFailure()) return;
        from_ = source_.table("chosen_src");
        to_ = target_.table("chosen_dst");
        keys_ = source_.table("chosen_keys");
        ASSERT_TRUE(createLongFixture(source_.conn(), source_.dialect, from_, 1203));
        ASSERT_TRUE(createEmptyFixture(target_.conn(), target_.dialect, to_));
        ASSERT_TRUE(executeSql(source_.conn(), "CREATE TABLE " + keys_ + " (k INTEGER)"));
        ASSERT_TRUE(executeSql(source_.conn(), "INSERT INTO " + keys_ + " SELECT id FROM " + from_ +
                                                   " WHERE id % 100 <> 7 UNION ALL SELECT 99999"));
    }

    int32_t chosen(const std::string& write, const std::string& read, int32_t& ok, int32_t& bad) {
        return TransferChosenData(write.c_str(), target_.conn(), read.c_str(), source_.conn(),
                                  ("SELECT k FROM " + keys_ + " ORDER BY k").c_str(), source_.conn(), &ok, &bad);
    }

    std::string from_, to_, keys_;
};

TEST_P(ChosenRowsInSets, PickedRowsArriveInSetsAndATakenKeyIsTheOnlyBadRow) {
    ASSERT_TRUE(executeSql(target_.conn(), "INSERT INTO " + to_ + " (id, name) VALUES (650, 'taken')"));
    ASSERT_EQ(OpenLogFile(path("chosen.log").c_str()), 0);
    ASSERT_EQ(SetLogFields("id"), 0);
    ASSERT_EQ(OpenBadRecordFile(path("bad.xml").c_str(), "id"), 0);
    ASSERT_EQ(OpenOkRecordFile(path("ok.xml").c_str(), "id"), 0);
    const std::string columns = allColumnList();
    int32_t ok = -1, bad = -1;
    const int32_t handled =
        chosen(insertStatement(to_, columns), "SELECT " + columns + " FROM " + from_ + " WHERE id = ?", ok, bad);
    ASSERT_EQ(handled, 1191) << lastSqlError(target_.conn());
    closeFiles();
    EXPECT_EQ(ok, 1190);
    EXPECT_EQ(bad, 1);
    const RoadUse use = lastRoadUse();
    EXPECT_EQ(allRows(use), 1190);
    EXPECT_GE(use.copied + use.multiRow + use.sqliteFile, 690) << "rows go in sets";
    EXPECT_GE(use.copied + use.multiRow + use.sqliteFile + use.parameterArrays, 1190);
    EXPECT_EQ(occurrences(fileText(path("chosen.log")), "\r\n"), 1u);
    EXPECT_EQ(fileText(path("chosen.log")).find("650"), 0u);
    EXPECT_EQ(occurrences(fileText(path("bad.xml")), "<z:row "), 1u);
    EXPECT_EQ(occurrences(fileText(path("bad.xml")), "id='650'"), 1u);
    EXPECT_EQ(occurrences(fileText(path("ok.xml")), "<z:row "), 1190u);
    EXPECT_TRUE(sameRows(
        source_.conn(), "SELECT " + columns + " FROM " + from_ + " WHERE id % 100 <> 7 AND id <> 650 ORDER BY id",
        target_.conn(), "SELECT " + columns + " FROM " + to_ + " WHERE id <> 650 ORDER BY id", columns));
}

// The synchronisation's form: an UPDATE of the non-key columns by key, the source listing the
// key last.
TEST_P(ChosenRowsInSets, AnUpdateByKeyGoesInSets) {
    int32_t ok = -1, bad = -1;
    ASSERT_EQ(TransferData(insertStatement(to_, "id").c_str(), target_.conn(), ("SELECT id FROM " + from_).c_str(),
                           source_.conn(), &ok, &bad),
              1203)
        << lastSqlError(target_.conn());
    const std::string update = "UPDATE " + to_ + " SET name = ?, note = ?, picture = ? WHERE id = ?";
    const int32_t handled = chosen(update, "SELECT name, note, picture, id FROM " + from_ + " WHERE id = ?", ok, bad);
    ASSERT_EQ(handled, 1191) << lastSqlError(target_.conn());
    EXPECT_EQ(ok, 1191);
    EXPECT_EQ(bad, 0);
    EXPECT_EQ(allRows(lastRoadUse()), 1191);
    if (GetParam().server != Server::Sqlite) {
        EXPECT_EQ(lastRoadUse().setUpdated, 1191) << "one joined update per set";
    }
    EXPECT_TRUE(
        sameRows(source_.conn(), "SELECT id, name, note, picture FROM " + from_ + " WHERE id % 100 <> 7 ORDER BY id",
                 target_.conn(), "SELECT id, name, note, picture FROM " + to_ + " WHERE id % 100 <> 7 ORDER BY id",
                 "id, name, note, picture"));
    EXPECT_EQ(readRows(target_.conn(), "SELECT id FROM " + to_ + " WHERE id % 100 = 7 AND name IS NULL").size(), 12u)
        << "rows not picked stay as they were";
}

INSTANTIATE_TEST_SUITE_P(Drivers, ChosenRowsInSets, ::testing::ValuesIn(allDrivers()), driverCaseName);

}  // namespace
}  // namespace vumo::testing
