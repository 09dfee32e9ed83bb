// Plain UPDATEs written as sets: a row set staged in a temporary table (into PostgreSQL by COPY
// on a second session, else on the destination's session) and applied by one joined UPDATE,
// into every server, and into PostgreSQL also with COPY turned off. The values arrive as the
// single UPDATEs would write them, and a row the destination refuses is the only one refused,
// logged and listed.

#include <gtest/gtest.h>

#include <algorithm>
#include <string_view>

#include "row_writer.h"
#include "transfer_roads.h"
#include "transfer_test_support.h"
#include "vumo/vumo.h"

namespace vumo::testing {
namespace {

// The PostgreSQL case whose sets are staged on the destination's own session.
constexpr std::string_view kWithoutCopy = "PostgreSQLWithoutCopy";
DriverCase withoutCopy(DriverCase driver) {
    driver.name = kWithoutCopy.data();
    return driver;
}

class SetUpdateRoad : public IntoDriverTest {
protected:
    void SetUp() override {
        roadSettings().copy = GetParam().name != kWithoutCopy;
        IntoDriverTest::SetUp();
    }
    void TearDown() override {
        IntoDriverTest::TearDown();
        roadSettings() = RoadSettings{};
    }
    void expectOnlyTheRefusedRowBad(int rowCount, int refused, int holder, int64_t setUpdatedAtLeast);
    // Tables from (seq, id, name) and to (id, name), filled with the rows of the VALUES lists.
    bool makeNameTables(const std::string& from, const std::string& to, const std::string& sourceRows,
                        const std::string& targetRows) {
        return executeSql(source_.conn(),
                          "CREATE TABLE " + from + " (seq INTEGER PRIMARY KEY, id INTEGER, name VARCHAR(40))") &&
               executeSql(target_.conn(), "CREATE TABLE " + to + " (id INTEGER PRIMARY KEY, name VARCHAR(40))") &&
               executeSql(source_.conn(), "INSERT INTO " + from + " VALUES " + sourceRows) &&
               executeSql(target_.conn(), "INSERT INTO " + to + " VALUES " + targetRows);
    }
    // The log (with the ids of its rows), bad.xml and ok.xml, each listing ids.
    bool openRecordsById(const std::string& log) {
        return OpenLogFile(path(log).c_str()) == 0 && SetLogFields("id") == 0 &&
               OpenBadRecordFile(path("bad.xml").c_str(), "id") == 0 &&
               OpenOkRecordFile(path("ok.xml").c_str(), "id") == 0;
    }
    // The names of table from set on the rows of table to by id, in the order of seq.
    int32_t updateNamesBySeq(const std::string& to, const std::string& from, int32_t& ok, int32_t& bad) {
        return TransferData(("UPDATE " + to + " SET name = ? WHERE id = ?").c_str(), target_.conn(),
                            ("SELECT name, id FROM " + from + " ORDER BY seq").c_str(), source_.conn(), &ok, &bad);
    }
};

// Every fixture type, NULLs both ways, quotes and non-ASCII texts: a stale target made equal
// to the source by sets.
TEST_P(SetUpdateRoad, EveryFixtureValueArrives) {
    const std::string from = source_.table("set_src"), to = target_.table("set_dst");
    ASSERT_TRUE(createFixture(source_.conn(), source_.dialect, from, 1203, false));
    ASSERT_TRUE(createFixture(target_.conn(), target_.dialect, to, 1203, false));
    ASSERT_TRUE(executeSql(target_.conn(), "UPDATE " + to +
                                               " SET small = 7, amount = NULL, ratio = 0.5, on_day = NULL, "
                                               "clock = NULL, stamp = NULL, name = 'stale', code = NULL"));
    const std::string columns = arrayColumnList(source_.dialect);
    std::vector<std::string> values = columnNames(columns);
    values.erase(values.begin());  // id, the key
    std::string set, read;
    for (const std::string& column : values) {
        set += (set.empty() ? "" : ", ") + column + " = ?";
        read += column + ", ";
    }
    int32_t ok = -1, bad = -1;
    const int32_t result = TransferData(("UPDATE " + to + " SET " + set + " WHERE id = ?").c_str(), target_.conn(),
                                        ("SELECT " + read + "id FROM " + from).c_str(), source_.conn(), &ok, &bad);
    ASSERT_EQ(result, 1203) << lastSqlError(target_.conn());
    EXPECT_EQ(ok, 1203);
    EXPECT_EQ(bad, 0);
    EXPECT_EQ(lastRoadUse().setUpdated, 1203);
    EXPECT_TRUE(sameRows(source_.conn(), "SELECT " + columns + " FROM " + from + " ORDER BY id", target_.conn(),
                         "SELECT " + columns + " FROM " + to + " ORDER BY id", columns));
}

// Rows 1 to rows of (id, name, n) in the source and the target, the source's names new; the
// source row refused takes the name "taken" that target row holder still holds (it gives it up
// later, in a later row set). That row alone is refused, logged and listed as bad, and its set
// goes row by row; every other row is updated once and listed as written.
void SetUpdateRoad::expectOnlyTheRefusedRowBad(int rowCount, int refused, int holder, int64_t setUpdatedAtLeast) {
    const std::string from = source_.table("set_dup_src"), to = target_.table("set_dup_dst");
    const std::string table = " (id INTEGER PRIMARY KEY, name VARCHAR(40), n INTEGER)";
    ASSERT_TRUE(executeSql(source_.conn(), "CREATE TABLE " + from + table));
    ASSERT_TRUE(executeSql(target_.conn(), "CREATE TABLE " + to + table));
    ASSERT_TRUE(executeSql(target_.conn(), "CREATE UNIQUE INDEX " + to + "_name ON " + to + " (name)"));
    for (int first = 1; first <= rowCount; first += 250) {
        std::string sourceRows, targetRows;
        for (int id = first; id < first + 250 && id <= rowCount; ++id) {
            const std::string key = std::to_string(id);
            sourceRows += (sourceRows.empty() ? "(" : ", (") + key + ", '" +
                          (id == refused ? "taken" : "Grüße " + key) + "', " + (id % 7 == 0 ? "NULL" : key) + ")";
            targetRows +=
                (targetRows.empty() ? "(" : ", (") + key + ", '" + (id == holder ? "taken" : "old " + key) + "', 0)";
        }
        ASSERT_TRUE(executeSql(source_.conn(), "INSERT INTO " + from + " VALUES " + sourceRows));
        ASSERT_TRUE(executeSql(target_.conn(), "INSERT INTO " + to + " VALUES " + targetRows));
    }
    ASSERT_TRUE(openRecordsById("set.log"));
    int32_t ok = -1, bad = -1;
    const int32_t result =
        TransferData(("UPDATE " + to + " SET name = ?, n = ? WHERE id = ?").c_str(), target_.conn(),
                     ("SELECT name, n, id FROM " + from + " ORDER BY id").c_str(), source_.conn(), &ok, &bad);
    closeFiles();
    ASSERT_GE(result, 0) << lastSqlError(target_.conn());
    EXPECT_EQ(ok, rowCount - 1);
    EXPECT_EQ(bad, 1);
    EXPECT_GE(lastRoadUse().setUpdated, setUpdatedAtLeast) << "the sets without the bad row stay sets";
    const Rows rows = readRows(target_.conn(), "SELECT id, name, n FROM " + to + " ORDER BY id");
    ASSERT_EQ(rows.size(), static_cast<size_t>(rowCount));
    const auto name = [&rows](int id) { return rows[static_cast<size_t>(id - 1)][1]; };
    EXPECT_EQ(name(refused - 1), "Grüße " + std::to_string(refused - 1));
    EXPECT_EQ(name(refused), "old " + std::to_string(refused)) << "the refused row is left as it was";
    EXPECT_EQ(name(holder), "Grüße " + std::to_string(holder));
    EXPECT_EQ(name(rowCount), "Grüße " + std::to_string(rowCount));
    EXPECT_EQ(rows[6][2], std::nullopt);
    const std::string log = fileText(path("set.log"));
    EXPECT_EQ(occurrences(log, "\r\n"), 1u) << log;
    EXPECT_EQ(log.find(std::to_string(refused)), 0u) << log;
    EXPECT_EQ(occurrences(fileText(path("bad.xml")), "<z:row "), 1u);
    EXPECT_EQ(occurrences(fileText(path("bad.xml")), "id='" + std::to_string(refused) + "'"), 1u);
    EXPECT_EQ(occurrences(fileText(path("ok.xml")), "<z:row "), static_cast<size_t>(rowCount - 1));
}

TEST_P(SetUpdateRoad, ARefusedRowInTheMiddleIsTheOnlyBadRow) { expectOnlyTheRefusedRowBad(2500, 1250, 2400, 2000); }

// Keyed writes of 1,200 rows whose keys 300 and 900 the target lacks (in two row sets): each of
// those rows reached no row and is refused with its reason, logged and listed as bad; every other
// row is written, and the sets without a lacking key stay sets. MariaDB counts the rows an UPDATE
// changed, not those it found, so there only the deletion is told by its count.
TEST_P(SetUpdateRoad, AKeyedWriteThatReachesNoRowIsARefusedRow) {
    constexpr int kRows = 1200;
    const std::vector<int> lacking = {300, 900};
    for (const bool deletes : {false, true}) {
        SCOPED_TRACE(deletes ? "deletion" : "update");
        if (!deletes && GetParam().server == Server::MariaDb) continue;
        const std::string suffix = deletes ? "_del" : "_upd";
        const std::string from = source_.table("lack_src" + suffix), to = target_.table("lack_dst" + suffix);
        std::string sourceRows, targetRows;
        for (int id = 1; id <= kRows; ++id) {
            const std::string key = std::to_string(id);
            sourceRows += (sourceRows.empty() ? "(" : ", (") + key + ", " + key + ", 'new " + key + "')";
            if (std::find(lacking.begin(), lacking.end(), id) == lacking.end())
                targetRows += (targetRows.empty() ? "(" : ", (") + key + ", 'old " + key + "')";
        }
        ASSERT_TRUE(makeNameTables(from, to, sourceRows, targetRows));
        ASSERT_TRUE(openRecordsById("lacking.log"));
        int32_t ok = -1, bad = -1;
        const int32_t result =
            deletes ? TransferData(("DELETE FROM " + to + " WHERE id = ?").c_str(), target_.conn(),
                                   ("SELECT id FROM " + from + " ORDER BY seq").c_str(), source_.conn(), &ok, &bad)
                    : updateNamesBySeq(to, from, ok, bad);
        closeFiles();
        ASSERT_GE(result, 0) << lastSqlError(target_.conn());
        EXPECT_EQ(ok, kRows - 2);
        EXPECT_EQ(bad, 2);
        if (!deletes) {
            EXPECT_GE(lastRoadUse().setUpdated, 200) << "the set without a lacking key stays a set";
        }
        const Rows rows = readRows(target_.conn(), "SELECT id, name FROM " + to + " ORDER BY id");
        ASSERT_EQ(rows.size(), deletes ? 0u : static_cast<size_t>(kRows - 2));
        for (const std::vector<std::optional<std::string>>& row : rows)
            EXPECT_EQ(row[1], "new " + *row[0]) << "every row the target holds is updated";
        const std::string log = fileText(path("lacking.log"));
        const std::string badRows = fileText(path("bad.xml"));
        EXPECT_EQ(occurrences(log, "\r\n"), 2u) << log;
        EXPECT_EQ(occurrences(badRows, "<z:row "), 2u) << badRows;
        for (const int id : lacking) {
            EXPECT_NE(log.find(std::to_string(id) + " -- " + noKeyedRowMessage()), std::string::npos) << log;
            EXPECT_EQ(occurrences(badRows, "id='" + std::to_string(id) + "'"), 1u) << badRows;
        }
        EXPECT_EQ(occurrences(fileText(path("ok.xml")), "<z:row "), static_cast<size_t>(kRows - 2));
    }
}

// A long transfer's staging table is emptied whole from time to time (past 10,000 rows into
// PostgreSQL); the set refused there is the first so emptied, and the sets after it stay sets.
TEST_P(SetUpdateRoad, ARefusedRowAfterTenThousandRowsIsTheOnlyBadRow) {
    expectOnlyTheRefusedRowBad(11000, 10250, 10900, 10500);
}

// A key read twice within one row set is written twice, the later row last, as single
// UPDATEs would leave it.
TEST_P(SetUpdateRoad, AKeyReadTwiceEndsWithTheLaterRow) {
    const std::string from = source_.table("set_twice_src"), to = target_.table("set_twice_dst");
    std::string sourceRows, targetRows;
    for (int id = 1; id <= 600; ++id) {
        const std::string key = std::to_string(id);
        sourceRows += (id == 1 ? "(" : ", (") + std::to_string(2 * id) + ", " + key + ", 'new " + key + "')";
        targetRows += (id == 1 ? "(" : ", (") + key + ", 'old')";
    }
    ASSERT_TRUE(makeNameTables(from, to, sourceRows + ", (601, 300, 'later')", targetRows));
    int32_t ok = -1, bad = -1;
    ASSERT_GE(updateNamesBySeq(to, from, ok, bad), 0) << lastSqlError(target_.conn());
    EXPECT_EQ(ok, 601);
    EXPECT_EQ(bad, 0);
    EXPECT_GE(lastRoadUse().setUpdated, 100) << "the set without a repeated key stays a set";
    const Rows rows = readRows(target_.conn(), "SELECT name FROM " + to + " WHERE id IN (299, 300) ORDER BY id");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0][0], std::optional<std::string>("new 299"));
    EXPECT_EQ(rows[1][0], std::optional<std::string>("later"));
}

// Row sets are staged together and applied by one UPDATE: a key read again in a later row set
// of the same group still ends with the later row, as single UPDATEs would leave it, and every
// set is still written as a set.
TEST_P(SetUpdateRoad, AKeyReadAgainInALaterSetEndsWithTheLaterRow) {
    const std::string from = source_.table("set_again_src"), to = target_.table("set_again_dst");
    struct Case {
        int seq;  // in the third row set, read after key 300's own row in the first
        int id;
        const char* name;
    };
    const std::vector<Case> again = {{1200, 300, "later"}, {1300, 301, "later 301"}};
    std::string sourceRows, targetRows;
    for (int seq = 1; seq <= 1500; ++seq) {
        std::string row = std::to_string(seq) + ", " + std::to_string(seq) + ", 'new " + std::to_string(seq) + "'";
        for (const Case& c : again) {
            if (c.seq == seq) row = std::to_string(seq) + ", " + std::to_string(c.id) + ", '" + c.name + "'";
        }
        sourceRows += (sourceRows.empty() ? "(" : ", (") + row + ")";
        targetRows += (targetRows.empty() ? "(" : ", (") + std::to_string(seq) + ", 'old')";
    }
    ASSERT_TRUE(makeNameTables(from, to, sourceRows, targetRows));
    int32_t ok = -1, bad = -1;
    ASSERT_GE(updateNamesBySeq(to, from, ok, bad), 0) << lastSqlError(target_.conn());
    EXPECT_EQ(ok, 1500);
    EXPECT_EQ(bad, 0);
    EXPECT_EQ(lastRoadUse().setUpdated, 1500) << "each set written as a set";
    const Rows rows = readRows(target_.conn(), "SELECT id, name FROM " + to +
                                                   " WHERE id IN (299, 300, 301, 1199, "
                                                   "1200, 1300) ORDER BY id");
    const Rows expected = {{"299", "new 299"},   {"300", "later"}, {"301", "later 301"},
                           {"1199", "new 1199"}, {"1200", "old"},  {"1300", "old"}};
    EXPECT_EQ(rows, expected);
}

// The session's staging table goes with the transfer (into PostgreSQL, it is another session's
// and goes with the connection), and a table of the same name that the user owns is never
// touched.
TEST_P(SetUpdateRoad, TheStagingTableLeavesNoTrace) {
    const std::string from = source_.table("set_trace_src"), to = target_.table("set_trace_dst");
    ASSERT_TRUE(createFixture(source_.conn(), source_.dialect, from, 600, false));
    ASSERT_TRUE(createFixture(target_.conn(), target_.dialect, to, 600, false));
    int32_t ok = -1, bad = -1;
    ASSERT_EQ(TransferData(("UPDATE " + to + " SET name = ? WHERE id = ?").c_str(), target_.conn(),
                           ("SELECT 'new', id FROM " + from).c_str(), source_.conn(), &ok, &bad),
              600)
        << lastSqlError(target_.conn());
    EXPECT_EQ(lastRoadUse().setUpdated, 600);
    EXPECT_FALSE(executeSql(target_.conn(), "SELECT * FROM tarnwick_update_rows"));
    EXPECT_EQ(readRows(target_.conn(), "SELECT id FROM " + to + " WHERE name = 'new'").size(), 600u);
}

// A table of a schema that the destination's session finds by its search path, which a second
// session does not share: the sets still update that table, and no other of the same name.
class SetUpdateIntoPostgres : public SetUpdateRoad {};

TEST_P(SetUpdateIntoPostgres, ATableFoundByTheSessionsSearchPath) {
    const std::string from = source_.table("set_path_src");
    ASSERT_TRUE(executeSql(target_.conn(), "DROP SCHEMA IF EXISTS tw_set_path CASCADE"));
    ASSERT_TRUE(executeSql(target_.conn(), "CREATE SCHEMA tw_set_path"));
    ASSERT_TRUE(executeSql(target_.conn(),
                           "CREATE TABLE tw_set_path.set_path_dst (id INTEGER PRIMARY KEY, name "
                           "VARCHAR(40), stamp TIMESTAMP)"));
    ASSERT_TRUE(executeSql(target_.conn(),
                           "CREATE TABLE public.set_path_dst (id INTEGER PRIMARY KEY, name "
                           "VARCHAR(40), stamp TIMESTAMP)"));
    std::string sourceRows, targetRows;
    for (int id = 1; id <= 1200; ++id) {
        const std::string key = std::to_string(id);
        sourceRows += (id == 1 ? "(" : ", (") + key + ", " + key + ", 'new " + key + "')";
        targetRows += (id == 1 ? "(" : ", (") + key + ", 'old', '2024-01-02 03:04:05.25')";
    }
    ASSERT_TRUE(executeSql(source_.conn(),
                           "CREATE TABLE " + from + " (seq INTEGER PRIMARY KEY, id INTEGER, name VARCHAR(40))"));
    ASSERT_TRUE(executeSql(source_.conn(), "INSERT INTO " + from + " VALUES " + sourceRows));
    ASSERT_TRUE(executeSql(target_.conn(), "INSERT INTO tw_set_path.set_path_dst VALUES " + targetRows));
    ASSERT_TRUE(executeSql(target_.conn(), "INSERT INTO public.set_path_dst VALUES " + targetRows));
    ASSERT_TRUE(executeSql(target_.conn(), "SET search_path TO tw_set_path, public"));
    int32_t ok = -1, bad = -1;
    const int32_t result =
        TransferData("UPDATE set_path_dst SET name = ?, stamp = ? WHERE id = ?", target_.conn(),
                     ("SELECT name, '2025-06-07 08:09:10.5', id FROM " + from).c_str(), source_.conn(), &ok, &bad);
    ASSERT_EQ(result, 1200) << lastSqlError(target_.conn());
    EXPECT_EQ(ok, 1200);
    EXPECT_EQ(lastRoadUse().setUpdated, 1200);
    EXPECT_EQ(readRows(target_.conn(),
                       "SELECT count(*) FROM tw_set_path.set_path_dst WHERE name LIKE 'new %' "
                       "AND stamp = '2025-06-07 08:09:10.5'"),
              Rows{{"1200"}});
    EXPECT_EQ(readRows(target_.conn(), "SELECT count(*) FROM public.set_path_dst WHERE name = 'old'"), Rows{{"1200"}});
    ASSERT_TRUE(executeSql(target_.conn(), "SET search_path TO DEFAULT"));
    ASSERT_TRUE(executeSql(target_.conn(), "DROP SCHEMA tw_set_path CASCADE"));
    ASSERT_TRUE(executeSql(target_.conn(), "DROP TABLE public.set_path_dst"));
}

// The second session that staged one transfer's sets is kept for the next transfer of the same
// update on the connection, and serves it only for the same table with columns of the same
// types: each transfer writes every row as a set into the table the connection finds now (made
// again with another type of column, or another one found by the search path).
TEST_P(SetUpdateIntoPostgres, TransfersInARowEachWriteTheTableAsItIsNow) {
    const std::string from = source_.table("set_row_src");
    std::string sourceRows;
    for (int id = 1; id <= 1200; ++id)
        sourceRows += (id == 1 ? "(" : ", (") + std::to_string(id) + ", '" + std::to_string(id) + ".25')";
    ASSERT_TRUE(executeSql(source_.conn(), "CREATE TABLE " + from + " (id INTEGER PRIMARY KEY, v VARCHAR(20))"));
    ASSERT_TRUE(executeSql(source_.conn(), "INSERT INTO " + from + " VALUES " + sourceRows));
    ASSERT_TRUE(executeSql(target_.conn(), "DROP SCHEMA IF EXISTS tw_set_row CASCADE"));
    ASSERT_TRUE(executeSql(target_.conn(), "CREATE SCHEMA tw_set_row"));
    struct Case {
        const char* what;
        const char* make;  // the table the update finds, made before its transfer
        const char* check;
    };
    const Case cases[] = {
        {"a text column", "CREATE TABLE public.set_row_dst (id INTEGER PRIMARY KEY, v TEXT)",
         "SELECT count(*) FROM public.set_row_dst WHERE v = id || '.25'"},
        {"the same table again", "UPDATE public.set_row_dst SET v = 'old'",
         "SELECT count(*) FROM public.set_row_dst WHERE v = id || '.25'"},
        {"made again with a numeric column",
         "DROP TABLE public.set_row_dst; CREATE TABLE public.set_row_dst (id INTEGER PRIMARY KEY, v NUMERIC(10,2))",
         "SELECT count(*) FROM public.set_row_dst WHERE v = id + 0.25"},
        {"another schema's table by the search path",
         "CREATE TABLE tw_set_row.set_row_dst (id INTEGER PRIMARY KEY, v TEXT); SET search_path TO tw_set_row, public",
         "SELECT count(*) FROM tw_set_row.set_row_dst WHERE v = id || '.25'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(executeSql(target_.conn(), c.make));
        ASSERT_TRUE(executeSql(target_.conn(),
                               "INSERT INTO set_row_dst SELECT generate_series(1, 1200), NULL "
                               "ON CONFLICT (id) DO NOTHING"));
        int32_t ok = -1, bad = -1;
        const int32_t result = TransferData("UPDATE set_row_dst SET v = ? WHERE id = ?", target_.conn(),
                                            ("SELECT v, id FROM " + from).c_str(), source_.conn(), &ok, &bad);
        ASSERT_EQ(result, 1200) << lastSqlError(target_.conn());
        EXPECT_EQ(ok, 1200);
        EXPECT_EQ(lastRoadUse().setUpdated, 1200);
        EXPECT_EQ(readRows(target_.conn(), c.check), Rows{{"1200"}});
    }
    EXPECT_EQ(readRows(target_.conn(), "SELECT count(*) FROM public.set_row_dst WHERE v = id + 0.25"), Rows{{"1200"}});
    ASSERT_TRUE(executeSql(target_.conn(), "SET search_path TO DEFAULT"));
    ASSERT_TRUE(executeSql(target_.conn(), "DROP SCHEMA tw_set_row CASCADE"));
    ASSERT_TRUE(executeSql(target_.conn(), "DROP TABLE public.set_row_dst"));
}

INSTANTIATE_TEST_SUITE_P(Drivers, SetUpdateRoad, ::testing::ValuesIn(allDrivers()), driverCaseName);
INSTANTIATE_TEST_SUITE_P(Statements, SetUpdateRoad, ::testing::Values(withoutCopy(allDrivers()[1])), driverCaseName);
INSTANTIATE_TEST_SUITE_P(Drivers, SetUpdateIntoPostgres,
                         ::testing::Values(allDrivers()[1], withoutCopy(allDrivers()[1])), driverCaseName);

}  // namespace
}  // namespace vumo::testing
