// Before the first row moves, every road checks the write statement against the source: one
// "?" marker per source column, and a buffer for each column's type. A statement with fewer
// or more markers fails with -16, a column of a type no buffer takes with -12 naming it; no
// row is counted and nothing written, by whichever road the transfer would have taken.

#include <gtest/gtest.h>

#include "transfer_request.h"
#include "transfer_roads.h"
#include "transfer_test_support.h"
#include "vumo/vumo.h"
#include "vumo_error.h"

namespace vumo::testing {
namespace {

// A destination, the one road of the array path open into it, and the export that runs.
struct WriteCheckCase {
    Server server;
    Road road;
    Export which;
    const char* name;
};

void PrintTo(const WriteCheckCase& c, std::ostream* out) { *out << c.name; }

// Enough rows for several row sets, so that COPY is taken where it is open.
constexpr int kRows = 1200;

class WriteStatementCheck : public ::testing::TestWithParam<WriteCheckCase>, public TransferFixture {
protected:
    void SetUp() override {
        useFreshFiles();
        OPEN_SIDE(target_, GetParam().server);
        openOnly(GetParam().road);
    }
    void TearDown() override {
        roadSettings() = RoadSettings{};
        closeFiles();
    }

    // The destination's table of two columns, empty.
    std::string emptyTarget() {
        const std::string to = target_.table("check_dst");
        EXPECT_TRUE(executeSql(target_.conn(), "CREATE TABLE " + to + " (id INTEGER, name VARCHAR(40))"));
        return to;
    }

    // Runs the case's export and expects the code, no row counted and the destination empty.
    void expectRefused(const std::string& write, const std::string& to, const std::string& read,
                       const std::string& from, int32_t sourceConn, int32_t code) {
        int32_t ok = -1, bad = -1;
        lastRoadUse() = {};
        const int32_t result = transferBy(GetParam().which, write, target_.conn(), read, from, sourceConn, ok, bad);
        EXPECT_EQ(result, code) << write << ": " << lastSqlError(target_.conn());
        EXPECT_EQ(ok, 0) << write;
        EXPECT_EQ(bad, 0) << write;
        EXPECT_EQ(readRows(target_.conn(), "SELECT id FROM " + to).size(), 0u) << write << ": nothing written";
        EXPECT_EQ(allRows(lastRoadUse()), 0) << write;
    }

    Side target_;
};

TEST_P(WriteStatementCheck, FewerOrMoreMarkersThanColumnsWriteNothing) {
    Side source;
    OPEN_SIDE(source, Server::Sqlite);
    const std::string from = source.table("check_src");
    ASSERT_TRUE(executeSql(source.conn(), "CREATE TABLE " + from + " (id INTEGER, name VARCHAR(40))"));
    ASSERT_TRUE(executeSql(source.conn(), "INSERT INTO " + from +
                                              " WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                                              "WHERE i < " +
                                              std::to_string(kRows) + ") SELECT i, 'row ' || i FROM n"));
    const std::string to = emptyTarget();
    const std::string both = "SELECT id, name FROM " + from, idOnly = "SELECT id FROM " + from;
    const struct {
        std::string write, read;
    } mismatches[] = {
        {"INSERT INTO " + to + " VALUES (?)", both},                  // fewer, the table's columns taken as they stand
        {"INSERT INTO " + to + " (id) VALUES (?)", both},             // fewer
        {"INSERT INTO " + to + " (id, name) VALUES (?, '?')", both},  // a "?" in quotes is no marker
        {"INSERT INTO " + to + " (id, name) VALUES (?, ?)", idOnly},  // more
    };
    for (const auto& mismatch : mismatches) expectRefused(mismatch.write, to, mismatch.read, from, source.conn(), -16);
    // The same statement with one marker per column moves every row.
    int32_t ok = -1, bad = -1;
    const std::string write = "INSERT INTO " + to + " (id, name) VALUES (?, ?)";
    EXPECT_EQ(transferBy(GetParam().which, write, target_.conn(), both, from, source.conn(), ok, bad), kRows)
        << lastSqlError(target_.conn());
    EXPECT_EQ(ok, kRows);
    if (GetParam().which == Export::Data) {
        EXPECT_EQ(rowsBy(GetParam().road, lastRoadUse()), kRows) << "by the case's road";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Roads, WriteStatementCheck,
    ::testing::Values(
        WriteCheckCase{Server::Sqlite, Road::SqliteFile, Export::Data, "SqliteApiIntoSQLite"},
        WriteCheckCase{Server::Sqlite, Road::Attached, Export::Data, "AttachedSQLiteFiles"},
        WriteCheckCase{Server::Sqlite, Road::ParameterArrays, Export::Data, "ArraysIntoSQLite"},
        WriteCheckCase{Server::Sqlite, Road::MultiRow, Export::Data, "MultiRowIntoSQLite"},
        WriteCheckCase{Server::Postgres, Road::Copy, Export::Data, "CopyIntoPostgreSQL"},
        WriteCheckCase{Server::Postgres, Road::MultiRow, Export::Data, "MultiRowIntoPostgreSQL"},
        WriteCheckCase{Server::MariaDb, Road::ParameterArrays, Export::Data, "ArraysIntoMariaDB"},
        WriteCheckCase{Server::MariaDb, Road::MultiRow, Export::Data, "MultiRowIntoMariaDB"},
        WriteCheckCase{Server::Postgres, Road::ParameterArrays, Export::BlobData, "RowPathIntoPostgreSQL"},
        WriteCheckCase{Server::Sqlite, Road::ParameterArrays, Export::BlobData, "RowPathIntoSQLite"},
        WriteCheckCase{Server::Sqlite, Road::SqliteFile, Export::ChosenData, "ChosenRowsIntoSQLite"},
        WriteCheckCase{Server::MariaDb, Road::ParameterArrays, Export::ChosenData, "ChosenRowsIntoMariaDB"}),
    [](const ::testing::TestParamInfo<WriteCheckCase>& info) { return std::string(info.param.name); });

// None of the three drivers reports a type without a buffer (each gives its interval and
// other types as text), so the check itself is driven by descriptions as a driver gives them:
// a type the driver lists and no buffer takes (an ODBC interval), beside types that pass.
DataTypeInfo listedType(const char* name, int32_t type) {
    DataTypeInfo info;
    info.typeName = name;
    info.dataType = type;
    return info;
}

TEST(CheckWriteAgainstSource, NamesTheColumnOfATypeNoBufferTakes) {
    const std::vector<DataTypeInfo> listed = {listedType("int4", 4), listedType("interval", 110),
                                              listedType("text", -1)};
    const std::vector<ColumnDescription> columns = {{"id", 4, 10}, {"note", -1, 70000}, {"span", 110, 25}};
    const std::string write = "INSERT INTO t (id, note, span) VALUES (?, ?, ?)";
    try {
        checkWriteAgainstSource(write, columns, listed);
        ADD_FAILURE() << "the interval column passed";
    } catch (const VumoError& error) {
        EXPECT_EQ(error.code(), -12);
        EXPECT_EQ(renderErrorText(-12), "Unknown data type 110 in column span.");
    }
    // A driver that does not list the type hands its values over as text.
    EXPECT_NO_THROW(checkWriteAgainstSource(write, columns, {listedType("int4", 4)}));
    // The marker count is checked first.
    try {
        checkWriteAgainstSource("INSERT INTO t (id, [a?b]) VALUES (?, ?)", columns, listed);
        ADD_FAILURE() << "two markers for three columns passed";
    } catch (const VumoError& error) {
        EXPECT_EQ(error.code(), -16);
    }
}

}  // namespace
}  // namespace vumo::testing
