// Results that the drivers hand over in pieces (SQLite files step through them, PostgreSQL
// data sources read them through a cursor in blocks), and transfers that read where they
// write: on one connection, or on one SQLite file through two connections. The writes
// neither end the reading nor wait for its locks, and a refused row is refused alone.

#include <gtest/gtest.h>

#include "connection_table.h"
#include "data_source_reading.h"
#include "odbc/driver_connection_text.h"
#include "transfer_test_support.h"
#include "vumo/vumo.h"

namespace vumo::testing {
namespace {

struct Moved {
    int32_t result = 0;
    int32_t ok = -1;
    int32_t bad = -1;
};

// A source table of fixture rows and a target that holds the middle one's key already.
class ReadingBesideWrites : public TransferFixture {
protected:
    void prepareTables(Side& reader, Side& writer, bool withLongValues, int rows) {
        from_ = reader.table("beside_src");
        to_ = writer.table("beside_dst");
        ASSERT_TRUE(createFixture(reader.conn(), reader.dialect, from_, rows, withLongValues));
        ASSERT_TRUE(createEmptyFixture(writer.conn(), writer.dialect, to_));
        taken_ = std::to_string(rows / 2);
        ASSERT_TRUE(executeSql(writer.conn(), "INSERT INTO " + to_ + " (id) VALUES (" + taken_ + ")"));
    }

    Moved transfer(const Side& reader, const Side& writer, const std::string& columns) {
        Moved moved;
        moved.result =
            TransferData(insertStatement(to_, columns).c_str(), writer.conn(),
                         ("SELECT " + columns + " FROM " + from_).c_str(), reader.conn(), &moved.ok, &moved.bad);
        return moved;
    }

    // The 41 rows around the taken key, chosen one by one (each written in a transaction of
    // its own).
    Moved chosenTransfer(const Side& control, const Side& reader, const Side& writer, const std::string& columns,
                         int rows) {
        Moved moved;
        const std::string around = std::to_string(rows / 2 - 20) + " AND " + std::to_string(rows / 2 + 20);
        moved.result = TransferChosenData(
            insertStatement(to_, columns).c_str(), writer.conn(),
            ("SELECT " + columns + " FROM " + from_ + " WHERE id = ?").c_str(), reader.conn(),
            ("SELECT id FROM " + from_ + " WHERE id BETWEEN " + around).c_str(), control.conn(), &moved.ok, &moved.bad);
        return moved;
    }

    void expectEveryRowOnce(const Side& writer, const Moved& moved, int rows, const char* what) {
        EXPECT_GE(moved.result, 0) << what << ": " << lastSqlError(writer.conn());
        EXPECT_EQ(moved.ok, rows - 1) << what;
        EXPECT_EQ(moved.bad, 1) << what;
        EXPECT_EQ(readRows(writer.conn(), "SELECT id FROM " + to_).size(), static_cast<size_t>(rows)) << what;
        ASSERT_TRUE(executeSql(writer.conn(), "DELETE FROM " + to_ + " WHERE id <> " + taken_));
    }

    std::string from_, to_, taken_;
};

class OneConnection : public ::testing::TestWithParam<DriverCase>, public ReadingBesideWrites {
protected:
    void SetUp() override {
        useFreshFiles();
        OPEN_SIDE(side_, GetParam().server);
    }
    void TearDown() override { closeFiles(); }

    Side side_;
};

TEST_P(OneConnection, EveryTransferReadsAndWritesOnTheSameConnection) {
    prepareTables(side_, side_, false, 1203);
    expectEveryRowOnce(side_, transfer(side_, side_, arrayColumnList(side_.dialect)), 1203, "by arrays");
    expectEveryRowOnce(side_, chosenTransfer(side_, side_, side_, arrayColumnList(side_.dialect), 1203), 41,
                       "chosen rows");
}

TEST_P(OneConnection, TheRowPathReadsAndWritesOnTheSameConnection) {
    prepareTables(side_, side_, true, 30);
    expectEveryRowOnce(side_, transfer(side_, side_, allColumnList()), 30, "long values");
}

INSTANTIATE_TEST_SUITE_P(Drivers, OneConnection, ::testing::ValuesIn(allDrivers()), driverCaseName);

// The desktop file's connections step through their results, which keep a read lock on the
// file; a second connection to the same file writes and commits all the same.
class OneSqliteFile : public ::testing::Test, public ReadingBesideWrites {
protected:
    void SetUp() override {
        useFreshFiles();
        const std::string file = freshSqliteFile();
        for (Side* side : {&reader_, &writer_}) {
            side->channel = std::make_unique<OpenChannel>(file);
            ASSERT_GE(side->conn(), 0) << lastSqlError(-1);
            side->dialect = transferDialect(Server::Sqlite);
            ASSERT_TRUE(connectionTable().find(side->conn())->streamsResults());
        }
    }
    void TearDown() override { closeFiles(); }

    Side reader_, writer_;
};

TEST_F(OneSqliteFile, TwoConnectionsReadAndWriteTheFileInOneTransfer) {
    prepareTables(reader_, writer_, false, 1203);
    expectEveryRowOnce(writer_, transfer(reader_, writer_, arrayColumnList(reader_.dialect)), 1203, "by arrays");
    expectEveryRowOnce(writer_, chosenTransfer(reader_, reader_, writer_, arrayColumnList(reader_.dialect), 1203), 41,
                       "chosen rows");
}

TEST_F(OneSqliteFile, TwoConnectionsReadAndWriteLongValues) {
    prepareTables(reader_, writer_, true, 30);
    expectEveryRowOnce(writer_, transfer(reader_, writer_, allColumnList()), 30, "long values");
}

// The library's connection to a PostgreSQL data source reads through a cursor, in blocks,
// unless the data source says how its driver reads.
TEST(PostgresReading, ResultsComeThroughACursorUnlessTheDataSourceSaysOtherwise) {
    TARNWICK_REQUIRE_SOURCE(blocks, Server::Postgres);
    TARNWICK_REQUIRE_SOURCE_FROM(whole, tarnwick::testing::postgresReadingWhole(), "PostgreSQL");
    for (const auto& [source, cursor] : {std::pair{blocks, true}, std::pair{whole, false}}) {
        SCOPED_TRACE(source.name);
        Side side;
        side.channel = std::make_unique<OpenChannel>(connectionStringFor(source));
        ASSERT_GE(side.conn(), 0) << lastSqlError(-1);
        EXPECT_EQ(connectionTable().find(side.conn())->streamsResults(), cursor);
        const std::string table = side.table("blocks");
        ASSERT_TRUE(executeSql(side.conn(), "CREATE TABLE " + table + " AS SELECT generate_series(1, 5000) AS id"));
        const int32_t statement = MakeSQL(side.conn(), ("SELECT id FROM " + table).c_str());
        ASSERT_GE(statement, 0) << lastSqlError(side.conn());
        ASSERT_GE(Execute(side.conn(), statement, 1), 0) << lastSqlError(side.conn());
        char path[VUMO_RESULT_PATH_SIZE] = {};
        int32_t rows = 0;
        ASSERT_EQ(NextResult(side.conn(), statement, path, &rows), 1);
        ASSERT_EQ(NextRecord(side.conn(), statement), 1);
        const auto open = queryValues(side.conn(), "SELECT count(*) FROM pg_cursors WHERE statement LIKE '%FROM " +
                                                       table + "%' AND statement NOT LIKE '%pg_cursors%'");
        ASSERT_EQ(open.size(), 1u);
        EXPECT_EQ(open[0][0], std::optional<std::string>(cursor ? "1" : "0"));
        EXPECT_EQ(FreeSQL(side.conn(), statement), 0);
    }
}

TEST(DataSourceReading, AsksForBlocksOnlyWhereTheDataSourceLeavesItOpen) {
    TARNWICK_REQUIRE_SOURCE(pg, Server::Postgres);
    const ConnectionTarget target{false, pg.name, pg.user, pg.password};
    const DataSourceReading reading = dataSourceReading(target);
    ASSERT_TRUE(reading.driverText);
    EXPECT_EQ(*reading.driverText, "DSN=" + pg.name + ";UID=" + pg.user + ";PWD=" + pg.password +
                                       ";UseDeclareFetch=1;Fetch=" + std::to_string(odbc::kDeclareFetchRows));
    EXPECT_TRUE(reading.streams);
    EXPECT_FALSE(dataSourceReading({false, pg.name, "", ""}).driverText->find("UID=") != std::string::npos)
        << "the data source's own user";
    // psqlODBC reads a password in braces; a user id holding ";" it cannot read in a connection
    // string at all: that data source is reached by SQLConnect as it stands, without blocks, or
    // refused when a database of the caller's has to be said.
    const DataSourceReading braced = dataSourceReading({false, pg.name, pg.user, "pa}ss"});
    EXPECT_EQ(braced.driverText, "DSN=" + pg.name + ";UID=" + pg.user + ";PWD={pa}}ss};UseDeclareFetch=1;Fetch=" +
                                     std::to_string(odbc::kDeclareFetchRows));
    EXPECT_TRUE(braced.streams);
    const DataSourceReading semicolon = dataSourceReading({false, pg.name, "tw;x", "pw"});
    EXPECT_FALSE(semicolon.driverText);
    EXPECT_FALSE(semicolon.streams);
    EXPECT_THROW(dataSourceReading({false, pg.name, "tw;x", "pw", "other"}), odbc::UnwritableValue);
    TARNWICK_REQUIRE_SOURCE(lite, Server::Sqlite);
    // no blocks, but the wait for a locked file that every SQLite connection of the program has
    EXPECT_EQ(dataSourceReading({false, lite.name, "", ""}).driverText, "DSN=" + lite.name + ";Timeout=5000");
    EXPECT_TRUE(dataSourceReading({true, "/data/Lab.mdb", "", ""}).streams);
}

}  // namespace
}  // namespace vumo::testing
