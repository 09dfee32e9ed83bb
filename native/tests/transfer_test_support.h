#pragma once
// Helpers of the transfer tests: one fixture table written in each server's own SQL, its
// rows read back through plain ODBC (long values too) and compared value by value.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "transfer_roads.h"
#include "vumo_test_support.h"

namespace vumo::testing {

using Row = std::vector<std::optional<std::string>>;
using Rows = std::vector<Row>;

// The SQL types and literals of one server.
struct TransferDialect {
    Server server;
    const char* name;
    const char* floatType;
    const char* stampType;
    const char* longTextType;
    const char* binaryType;
    const char* longBinaryType;
    bool binaryIsLong;  // its short binary type is a long type to the driver (PostgreSQL's bytea)
    std::string binaryLiteral(const std::string& hex) const;
};

TransferDialect transferDialect(Server server);

// A text as a SQL literal, quotes doubled.
std::string sqlText(const std::string& text);

// A source and a destination server, with the test's name.
struct ServerPair {
    Server from;
    Server to;
    const char* name;
};
std::string serverPairName(const ::testing::TestParamInfo<ServerPair>& info);
void PrintTo(const ServerPair& pair, std::ostream* out);

// The fixture's columns, in order.
enum class Kind { Integer, Decimal, Float, Date, Time, Stamp, Text, Binary };
struct FixtureColumn {
    const char* name;
    Kind kind;
    bool isLong;  // long text or long binary
    bool isBinary;
};
const std::vector<FixtureColumn>& fixtureColumns();

// The column list of the fixture's columns that the array path moves from that source
// (no long column, no binary column the source's driver reports as long).
std::string arrayColumnList(const TransferDialect& source);
std::string allColumnList();
std::string insertStatement(const std::string& table, const std::string& columnList);

// Creates the fixture table (dropping one of that name) and fills it with rows 1 to rows:
// rows 1 to 4 special (every type, NULLs, quotes, non-ASCII, long values of 70,000
// characters and 40,000 bytes when withLongValues), the others generated.
::testing::AssertionResult createFixture(int32_t conn, const TransferDialect& dialect, const std::string& table,
                                         int rows, bool withLongValues);
// The same table, empty.
::testing::AssertionResult createEmptyFixture(int32_t conn, const TransferDialect& dialect, const std::string& table);
// Gives the generated rows (after the fourth) short values of their own in the long columns:
// "long " and the id, and two bytes.
::testing::AssertionResult fillLongColumnsOfGeneratedRows(int32_t conn, const std::string& table);

// Every row of a query through plain ODBC: values as character text, binary values as
// upper-case hexadecimal; NULL as none.
Rows readRows(int32_t conn, const std::string& sql);

// The fixture's values made comparable across servers (numbers, dates and times written one
// way); columns is the list of fixture column names the rows hold.
Rows normalized(Rows rows, const std::vector<std::string>& columns);

std::vector<std::string> columnNames(const std::string& columnList);

// The two queries give the same rows, compared value by value after normalizing.
::testing::AssertionResult sameRows(int32_t sourceConn, const std::string& sourceQuery, int32_t targetConn,
                                    const std::string& targetQuery, const std::string& columnList);

std::string fileText(const std::string& path);
size_t occurrences(const std::string& text, const std::string& part);

// The three transfer exports, for tests that run each of them.
enum class Export { Data, BlobData, ChosenData };
const char* exportName(Export which);
// Writes the rows of read (a SELECT of the table from that has an "id" column) by the export;
// the chosen transfer runs read once for each id of the table, ids in order.
int32_t transferBy(Export which, const std::string& write, int32_t targetConn, const std::string& read,
                   const std::string& from, int32_t sourceConn, int32_t& ok, int32_t& bad);

// The roads of the array path, each opened alone for a test.
enum class Road { Copy, MultiRow, ParameterArrays, SqliteFile, Attached };
// Commits every rowsPerGroup rows: into SQLite by groups of row sets, into PostgreSQL by COPYs of
// one row set each, several in one transaction; so that a small table makes several.
void commitEvery(int32_t rowsPerGroup);
// Closes every other road and commits every rowsPerGroup rows (two row sets). RoadSettings{}
// opens every road again.
void openOnly(Road road, int32_t rowsPerGroup = 1000);
// The rows the road wrote.
int64_t rowsBy(Road road, const RoadUse& use);
// The rows every road wrote together.
int64_t allRows(const RoadUse& use);

// A destination server and the one road open into it.
struct RoadCase {
    Server server;
    Road road;
    const char* name;
};
void PrintTo(const RoadCase& c, std::ostream* out);
std::string roadCaseName(const ::testing::TestParamInfo<RoadCase>& info);

// Progress reports received by recordProgress.
extern std::vector<std::pair<int32_t, int32_t>> progressCalls;
int32_t recordProgress(int32_t count, int32_t phase);

// One open channel on a server, with the tables a test made there dropped afterwards.
struct Side {
    std::unique_ptr<OpenChannel> channel;
    TransferDialect dialect;
    std::vector<std::string> tables;

    int32_t conn() const { return channel->handle(); }
    std::string table(const std::string& stem);
    ~Side();
};

// A fresh folder for a test's log and record files.
class TransferFixture {
protected:
    void useFreshFiles();
    std::string path(const std::string& name) const { return folder_ + name; }
    // Closes the log and the record files and removes recordProgress.
    void closeFiles();
    std::string folder_;
};

// Opens a channel on the server, or ends the test as TARNWICK_REQUIRE_SOURCE does.
#define OPEN_SIDE(side, server)                                                        \
    do {                                                                               \
        TARNWICK_REQUIRE_SOURCE(src_##side, server);                                   \
        side.channel = std::make_unique<OpenChannel>(connectionStringFor(src_##side)); \
        ASSERT_GE(side.conn(), 0) << lastSqlError(-1);                                 \
        side.dialect = transferDialect(server);                                        \
    } while (0)

// A test of one source and one destination server, each opened as a side, with fresh files.
class ServerPairTest : public ::testing::TestWithParam<ServerPair>, public TransferFixture {
protected:
    void SetUp() override {
        useFreshFiles();
        OPEN_SIDE(source_, GetParam().from);
        OPEN_SIDE(target_, GetParam().to);
    }
    void TearDown() override { closeFiles(); }

    Side source_, target_;
};

// A SQLite source and a destination of each driver, with fresh files.
class IntoDriverTest : public ::testing::TestWithParam<DriverCase>, public TransferFixture {
protected:
    void SetUp() override {
        useFreshFiles();
        OPEN_SIDE(source_, Server::Sqlite);
        OPEN_SIDE(target_, GetParam().server);
    }
    void TearDown() override { closeFiles(); }

    Side source_, target_;
};

// The result and the two counts of a transfer.
struct Moved {
    int32_t result = 0;
    int32_t ok = -1;
    int32_t bad = -1;
};

// A SQLite source and a destination of the case's server; only the case's road is open, and
// a COPY carries two row sets, so that a small table makes several.
class TransferRoad : public ::testing::TestWithParam<RoadCase>, public TransferFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // TransferData of the columns of table from into table to.
    Moved transfer(const std::string& to, const std::string& from, const std::string& columns);
    ::testing::AssertionResult sameTables(const std::string& from, const std::string& to, const std::string& columns);
    // The destination holds key 1250 already, in the middle of the third row set (and of the
    // second COPY) of 2,500 rows: that row alone is refused, logged and listed as bad; every
    // other is written once and listed as written. withLongValues: all the columns, each row
    // with long values of its own.
    void expectTheTakenKeyAloneRefused(bool withLongValues);
    // The source fails in the fifth row set (a value SQLite cannot compute, read from a desktop
    // file that steps through its result): the transfer ends with a negative result, and the
    // rows the destination holds are exactly those counted and listed as written.
    // withLongValues: a long text and a long binary column besides.
    void expectWhatWasWrittenCountedWhenTheSourceFails(bool withLongValues);

    Side source_, target_;
};

}  // namespace vumo::testing
