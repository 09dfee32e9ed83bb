// Rows of a SQLite file keyed by a date-time that another program wrote (the sqlite3 shell, in
// every form of a fraction), found by the moments of another source's keys on every road of
// the library: the staged set update, parameter arrays, the row path, deletions, and the
// chosen transfer's read by key. Each statement changes exactly the rows of its moments; the
// neighbour a millisecond apart ("...01.501" beside "...01.5") is never hit.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <set>

#include "connection_table.h"
#include "moment_keys.h"
#include "row_writer.h"
#include "sqltext/date_time_ranges.h"
#include "stamp_forms.h"
#include "transfer_roads.h"
#include "transfer_test_support.h"
#include "vumo/vumo.h"

namespace vumo::testing {
namespace {

const std::vector<std::string>& forms() { return tarnwick::testing::storedStampForms(); }

// The form no source key reads as: its neighbour "...01.5" must not reach it.
constexpr std::size_t kNeighbour = 2;

// The program's text of the moment a form reads as.
std::string momentText(const std::string& form) {
    const std::optional<sqltext::DateTimeValue> moment = sqltext::sqliteDateTimeOf(form);
    return moment ? sqltext::dateTimeText(*moment) : form;
}

// A file of the rows (at, note): each form with the note "old<i>", written by the sqlite3 shell.
std::string stampFile() {
    const std::string file = freshSqliteFile();
    std::string rows;
    for (std::size_t i = 0; i < forms().size(); ++i)
        rows += std::string(i ? ", " : "") + "('" + forms()[i] + "', 'old" + std::to_string(i) + "')";
    EXPECT_TRUE(
        tarnwick::testing::runSqliteShell(file,
                                          "CREATE TABLE stamp (at TIMESTAMP NOT NULL PRIMARY KEY, note VARCHAR(20));\n"
                                          "INSERT INTO stamp VALUES " +
                                              rows + ";\n"));
    return file;
}

// The rows as the file holds them, ordered as written: the key texts untouched.
Rows stampRows(int32_t conn) { return readRows(conn, "SELECT CAST(at AS TEXT), note FROM stamp ORDER BY rowid"); }

class MomentKeysRoads : public ::testing::TestWithParam<Server>, public TransferFixture {
protected:
    void SetUp() override {
        useFreshFiles();
        OPEN_SIDE(source_, GetParam());
        from_ = source_.table("tw_moments");
        // every moment of the file but the neighbour's, and one moment the file lacks
        std::string rows;
        for (std::size_t i = 0; i < forms().size(); ++i) {
            if (i == kNeighbour) continue;
            rows += std::string(rows.empty() ? "" : ", ") + "('" + momentText(forms()[i]) + "', 'new" +
                    std::to_string(i) + "')";
        }
        rows += ", ('2024-01-02 10:00:07', 'none')";
        const std::string stamp = GetParam() == Server::MariaDb ? "DATETIME(6)" : source_.dialect.stampType;
        ASSERT_TRUE(executeSql(source_.conn(), "CREATE TABLE " + from_ + " (at " + stamp + ", note VARCHAR(20))"));
        ASSERT_TRUE(executeSql(source_.conn(), "INSERT INTO " + from_ + " VALUES " + rows));
    }
    void TearDown() override {
        roadSettings() = {};
        closeFiles();
    }

    // The file's rows after the notes of the source's moments were set, or their rows deleted.
    static Rows expected(bool deleted) {
        Rows rows;
        for (std::size_t i = 0; i < forms().size(); ++i) {
            if (i != kNeighbour && deleted) continue;
            rows.push_back({forms()[i], (i == kNeighbour ? "old" : "new") + std::to_string(i)});
        }
        return rows;
    }

    Side source_;
    std::string from_;
};

TEST_P(MomentKeysRoads, EveryRoadChangesExactlyTheRowsOfItsMoments) {
    // lacking: the source's row of the moment the file lacks is read too. Its write reaches no
    // row: refused with its reason, in the log and the bad-record file; a staged set holding it
    // goes row by row, which tells it apart.
    struct Case {
        const char* road;
        bool setUpdate;
        bool rowPath;  // TransferBlobData: row by row, values streamed
        bool deletes;
        bool lacking;
        int64_t setUpdated;
    } cases[] = {
        {"staged set update", true, false, false, false, 8},
        {"staged set update, a moment lacking", true, false, false, true, 0},
        {"parameter arrays", false, false, false, true, 0},
        {"row path", false, true, false, true, 0},
        {"deletion by parameter arrays", true, false, true, true, 0},
        {"deletion by the row path", true, true, true, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.road);
        roadSettings().setUpdate = c.setUpdate;
        const std::string file = stampFile();
        const OpenChannel target(file);
        ASSERT_GE(target.handle(), 0) << lastSqlError(-1);
        ASSERT_EQ(OpenLogFile(path("lacking.log").c_str()), 0);
        ASSERT_EQ(SetLogFields("at"), 0);
        ASSERT_EQ(OpenBadRecordFile(path("bad.xml").c_str(), "at"), 0);
        const std::string write =
            c.deletes ? "DELETE FROM stamp WHERE at = ?" : "UPDATE stamp SET note = ? WHERE at = ?";
        const std::string read = (c.deletes ? "SELECT at FROM " : "SELECT note, at FROM ") + from_ +
                                 (c.lacking ? "" : " WHERE note <> 'none'");
        int32_t ok = -1, bad = -1;
        const auto transfer = c.rowPath ? TransferBlobData : TransferData;
        const int32_t result = transfer(write.c_str(), target.handle(), read.c_str(), source_.conn(), &ok, &bad);
        closeFiles();
        ASSERT_GE(result, 0) << lastSqlError(target.handle());
        const int32_t reached = static_cast<int32_t>(forms().size()) - 1;  // every moment but the neighbour's
        EXPECT_EQ(ok, reached);
        EXPECT_EQ(bad, c.lacking ? 1 : 0);
        EXPECT_EQ(result, c.rowPath && c.lacking ? reached + 1 : reached)
            << "the row path counts each row it handled, the others the rows written";
        if (!c.rowPath) {
            EXPECT_EQ(lastRoadUse().setUpdated, c.setUpdated);
        }
        EXPECT_EQ(stampRows(target.handle()), expected(c.deletes));
        const std::string log = fileText(path("lacking.log"));
        const std::string badRows = fileText(path("bad.xml"));
        EXPECT_EQ(occurrences(badRows, "<z:row "), c.lacking ? 1u : 0u) << badRows;
        if (c.lacking) {
            EXPECT_NE(badRows.find("10:00:07"), std::string::npos) << badRows;
            EXPECT_NE(log.find("10:00:07"), std::string::npos) << log;
            EXPECT_NE(log.find(" -- " + noKeyedRowMessage()), std::string::npos) << log;
        }
        roadSettings() = {};
    }
}

// The chosen transfer reads the rows of a SQLite file by the moments a control lists: each read
// finds its row in whatever form the file holds it.
TEST_P(MomentKeysRoads, TheChosenTransferReadsEachListedMomentsRow) {
    const OpenChannel file(stampFile());
    ASSERT_GE(file.handle(), 0) << lastSqlError(-1);
    ASSERT_TRUE(executeSql(file.handle(), "CREATE TABLE chosen (note VARCHAR(20), at VARCHAR(30))"));
    int32_t ok = -1, bad = -1;
    const std::string control = "SELECT at FROM " + from_;
    const int32_t result = TransferChosenData("INSERT INTO chosen (note, at) VALUES (?, ?)", file.handle(),
                                              "SELECT note, at FROM stamp WHERE(at = ?)", file.handle(),
                                              control.c_str(), source_.conn(), &ok, &bad);
    ASSERT_GE(result, 0) << lastSqlError(file.handle());
    EXPECT_EQ(ok, static_cast<int32_t>(forms().size()) - 1);
    std::set<std::string> notes;
    for (const Row& row : readRows(file.handle(), "SELECT note FROM chosen")) notes.insert(row[0].value_or("<null>"));
    std::set<std::string> listed;
    for (std::size_t i = 0; i < forms().size(); ++i)
        if (i != kNeighbour) listed.insert("old" + std::to_string(i));
    EXPECT_EQ(notes, listed);
}

INSTANTIATE_TEST_SUITE_P(Sources, MomentKeysRoads, ::testing::Values(Server::Sqlite, Server::Postgres, Server::MariaDb),
                         [](const ::testing::TestParamInfo<Server>& info) {
                             return std::string(tarnwick::testing::serverName(info.param));
                         });

// The statement as SQLite runs it: only the key conditions whose values are moments become
// ranges, and only on SQLite.
TEST(MomentKeysStatement, OnlyMomentKeysOfSqliteBecomeRanges) {
    const auto types = [](std::vector<SQLSMALLINT> t) {
        return [t](std::size_t i) { return i < t.size() && (t[i] == SQL_C_TIMESTAMP || t[i] == SQL_C_TYPE_DATE); };
    };
    const std::string range = sqltext::boundDateTimeRange("at");
    const struct Case {
        std::string statement;
        std::vector<SQLSMALLINT> types;
        std::string ran;
        std::size_t markers;
    } cases[] = {
        {"UPDATE t SET note = ? WHERE at = ?",
         {SQL_C_CHAR, SQL_C_TIMESTAMP},
         "UPDATE t SET note = ? WHERE " + range,
         1 + sqltext::kBoundRangeTexts},
        {"DELETE FROM t WHERE id = ? AND at = ?",
         {SQL_C_SLONG, SQL_C_TYPE_DATE},
         "DELETE FROM t WHERE id = ? AND " + range,
         1 + sqltext::kBoundRangeTexts},
        {"SELECT note FROM t WHERE(at = ?)",
         {SQL_C_TIMESTAMP},
         "SELECT note FROM t WHERE (" + range + ")",
         sqltext::kBoundRangeTexts},
        {"UPDATE t SET at = ? WHERE id = ?", {SQL_C_TIMESTAMP, SQL_C_SLONG}, "UPDATE t SET at = ? WHERE id = ?", 0},
        {"DELETE FROM t WHERE at = ? OR at IS NULL", {SQL_C_TIMESTAMP}, "DELETE FROM t WHERE at = ? OR at IS NULL", 0},
        {"INSERT INTO t VALUES (?)", {SQL_C_TIMESTAMP}, "INSERT INTO t VALUES (?)", 0},
    };
    const OpenChannel sqlite(freshSqliteFile());
    ASSERT_GE(sqlite.handle(), 0) << lastSqlError(-1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.statement);
        const MomentKeys keys(*connectionTable().find(sqlite.handle()), c.statement, types(c.types), 1);
        EXPECT_EQ(keys.statement(), c.ran);
        EXPECT_EQ(keys.markers().size(), c.markers);
    }
}

// A buffer holds moments by what it binds: timestamp and date structures, and a date column read
// as text (as the transfers' buffers read dates); a text column or a number does not.
TEST(MomentKeysStatement, DatesAndTimestampsAreMomentsHoweverTheirBuffersHoldThem) {
    const struct Case {
        SQLSMALLINT sqlType;
        bool moment;
    } cases[] = {{SQL_TIMESTAMP, true}, {SQL_DATE, true}, {SQL_VARCHAR, false}, {SQL_INTEGER, false}};
    std::vector<DataTypeInfo> listed(2);
    listed[0].dataType = SQL_TIMESTAMP;
    listed[1].dataType = SQL_INTEGER;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sqlType);
        std::vector<ColumnDescription> columns(1);
        columns[0].sqlType = c.sqlType;
        columns[0].columnSize = 10;
        const std::vector<ColumnBuffer> buffers = makeColumnBuffers(1, columns, listed);
        EXPECT_EQ(MomentKeys::holdsMoment(buffers[0], columns[0]), c.moment);
    }
}

// Dates that another program wrote into a SQLite file with a time of midnight, or with a "T",
// are found by the dates of a source on each road: the source's "2024-01-02" is the moment
// SQLite reads "2024-01-02 00:00:00" as.
TEST(MomentKeysDates, EveryRoadFindsTheDatesWrittenWithTheirMidnight) {
    const char* const stored[] = {"2024-01-02 00:00:00", "2024-01-03", "2024-01-04T00:00", "2024-01-05 00:00:00.000"};
    const struct Case {
        const char* road;
        bool setUpdate;
        bool rowPath;
    } cases[] = {{"staged set update", true, false}, {"parameter arrays", false, false}, {"row path", false, true}};
    const OpenChannel source(freshSqliteFile());
    ASSERT_GE(source.handle(), 0) << lastSqlError(-1);
    ASSERT_TRUE(executeSql(source.handle(), "CREATE TABLE src (note VARCHAR(20), on_day DATE)"));
    ASSERT_TRUE(executeSql(source.handle(),
                           "INSERT INTO src VALUES ('new2', '2024-01-02'), ('new3', '2024-01-03'), "
                           "('new4', '2024-01-04'), ('new5', '2024-01-05'), ('none', '2024-01-06')"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.road);
        roadSettings().setUpdate = c.setUpdate;
        const std::string file = freshSqliteFile();
        std::string rows;
        for (const char* day : stored) rows += std::string(rows.empty() ? "" : ", ") + "('" + day + "', 'old')";
        ASSERT_TRUE(
            tarnwick::testing::runSqliteShell(file,
                                              "CREATE TABLE day (on_day DATE NOT NULL PRIMARY KEY, note VARCHAR(20));\n"
                                              "INSERT INTO day VALUES " +
                                                  rows + ";\n"));
        const OpenChannel target(file);
        ASSERT_GE(target.handle(), 0) << lastSqlError(-1);
        int32_t ok = -1, bad = -1;
        const auto transfer = c.rowPath ? TransferBlobData : TransferData;
        const int32_t result = transfer("UPDATE day SET note = ? WHERE on_day = ?", target.handle(),
                                        "SELECT note, on_day FROM src", source.handle(), &ok, &bad);
        // the source's day the file lacks reaches no row: refused, and counted only by the row path
        ASSERT_EQ(result, c.rowPath ? 5 : 4) << lastSqlError(target.handle());
        EXPECT_EQ(ok, 4);
        EXPECT_EQ(bad, 1);
        const Rows days = readRows(target.handle(), "SELECT CAST(on_day AS TEXT), note FROM day ORDER BY rowid");
        ASSERT_EQ(days.size(), std::size(stored));
        for (std::size_t i = 0; i < days.size(); ++i) {
            EXPECT_EQ(days[i][0], std::optional<std::string>(stored[i])) << "the stored text is kept";
            EXPECT_EQ(days[i][1], std::optional<std::string>("new" + std::to_string(i + 2))) << stored[i];
        }
        roadSettings() = {};
    }
}

}  // namespace
}  // namespace vumo::testing
