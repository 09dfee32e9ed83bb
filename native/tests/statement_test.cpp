// Statements, parameter arrays and results against the real drivers.

#include <gtest/gtest.h>

#include <sql.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "connection_table.h"
#include "query_description.h"
#include "vumo/vumo.h"
#include "vumo_test_support.h"

namespace vumo::testing {
namespace {

// How the drivers differ in what these tests write and read.
struct StatementDialect {
    const char* doubleType;
    const char* binaryType;
    // Holds a zero byte first and another in the middle, so a reader that stops at a NUL byte
    // would lose data.
    const char* binaryLiteral;      // the bytes 00 FF 00 41
    const char* paddedChar;         // char(5) holding 'ab', as read back
    // Decides which result code BinaryValuesComeBackWhole expects: 11 for a long column with rows,
    // 1 otherwise.
    bool binaryIsLong;              // the driver reports the binary type as a long type
    bool enforcesDeclaredSizes;     // a text longer than its column is refused
    // Where this is false, the rows beside the bad one can still go in, and the driver names the
    // bad row by its index.
    bool failsWholeArray;           // one bad row fails every row of a parameter array
    const char* numericLow;         // NUMERIC(10,2) -12345678.91 as read back
    const char* numericHalf;        // NUMERIC(10,2) 0.5 as read back
    const char* pi;                 // DOUBLE 3.141592653589793 as read back
    const char* doubleTypeName;     // the SQL type the driver gives a double column
    const char* numericSchemaLine;  // the schema file's line of a NUMERIC(10,2) column
};

// SQLite's driver describes NUMERIC columns as doubles and reads every value through its text,
// which keeps 15 significant digits.
constexpr const char* kNumberLine =
    "     <s:datatype dt:type='number' dt:maxLength='19' rs:scale='2' rs:precision='10' rs:fixedlength='true'/>";
// The schema test looks for these lines character by character, so the blank before the closing
// slash here, which kNumberLine lacks, has to stay.
constexpr const char* kFloatLine =
    "     <s:datatype dt:type='float' dt:maxLength='8' rs:precision='15' rs:fixedlength='true' />";

// The values are matched to the fields of StatementDialect by position alone. A new or moved field
// needs the same change in all three branches, and the three flags in a row (long binary, enforced
// sizes, whole array fails) are easy to swap without any complaint from the compiler.
StatementDialect dialectOf(Server server) {
    switch (server) {
    case Server::Sqlite:
        return {"DOUBLE",           "BLOB",     "X'00FF0041'",      "ab",         false,     false, false,
                "-12345678.910000", "0.500000", "3.14159265358979", "SQL_DOUBLE", kFloatLine};
    case Server::Postgres:
        return {"DOUBLE PRECISION", "BYTEA", "'\\x00ff0041'::bytea", "ab   ",     true,       true, true,
                "-12345678.91",     "0.50",  "3.141592653589793",    "SQL_FLOAT", kNumberLine};
    case Server::MariaDb:
        return {"DOUBLE",       "VARBINARY(16)", "X'00FF0041'",       "ab",         false,      true, true,
                "-12345678.91", "0.50",          "3.141592653589793", "SQL_DOUBLE", kNumberLine};
    }
    // Reached only for a server without a branch above. Its text fields are then null pointers,
    // which must not be joined to a std::string.
    return {};
}

// Fixture of the tests that run once per driver. Each test gets its own connection and result
// folder, and the tables it makes through table() are dropped again while that connection still
// exists.
class StatementTest : public ::testing::TestWithParam<DriverCase> {
protected:
    // The connection comes first, as the table helpers need conn_, and the dialect is filled in
    // before a test body uses its type names.
    void SetUp() override {
        auto source = tarnwick::testing::dataSource(GetParam().server);
        if (!source) {
            // A server that is not running fails the test in CI but only skips it elsewhere.
            // Either way SetUp returns here with conn_ at -1 and the body does not run.
            if (tarnwick::testing::inCi()) GTEST_FAIL() << GetParam().name << " test server is not running";
            GTEST_SKIP() << GetParam().name << " test server is not running; run scripts/test.sh";
        }
        channel_ = std::make_unique<OpenChannel>(connectionStringFor(*source));
        conn_ = channel_->handle();
        ASSERT_GE(conn_, 0) << lastSqlError(-1);
        dialect_ = dialectOf(GetParam().server);
        useFreshResultFolder();
    }
    // GoogleTest calls this after a skipped or failed SetUp too. The table list is then empty, and
    // resetting an empty channel_ does nothing. The drops go through conn_, so they have to come
    // before the channel is released.
    void TearDown() override {
        for (const std::string& table : tables_) ExecuteDirect(conn_, ("DROP TABLE " + table).c_str());
        channel_.reset();
    }
    // Creates a table under a name of its own and notes it for TearDown. The check is an EXPECT
    // because the ASSERT macros return without a value and so cannot stand in a function that
    // returns a string. A failed CREATE is therefore recorded as a failure while the test goes on.
    std::string table(const std::string& stem, const std::string& columns) {
        const std::string name = uniqueTableName(stem);
        // The result is ignored on purpose: normally there is no such table and the drop fails.
        ExecuteDirect(conn_, ("DROP TABLE " + name).c_str());
        EXPECT_EQ(ExecuteDirect(conn_, ("CREATE TABLE " + name + " (" + columns + ")").c_str()), 0)
            << lastSqlError(conn_);
        tables_.push_back(name);
        return name;
    }
    // Any count of zero or more passes, as ExecuteDirect gives the number of rows changed. The
    // ASSERT leaves only this helper, so the calling test continues after a failure.
    void execute(const std::string& sql) {
        ASSERT_GE(ExecuteDirect(conn_, sql.c_str()), 0) << sql << ": " << lastSqlError(conn_);
    }

    std::unique_ptr<OpenChannel> channel_;
    // A negative handle is refused by the library's calls, so -1 stands for no connection.
    int32_t conn_ = -1;
    StatementDialect dialect_{};
    std::vector<std::string> tables_;
};

using Row = std::vector<std::optional<std::string>>;

TEST_P(StatementTest, ValuesOfEveryTypeRoundTrip) {
    const std::string t =
        table("types", std::string("s SMALLINT, i INTEGER, b BIGINT, n NUMERIC(10,2), f ") + dialect_.doubleType +
                           ", d DATE, tm TIME, ts TIMESTAMP, c CHAR(5), "
                           "v VARCHAR(40)");
    // The low ends of the integer types. The BIGINT is one above the smallest 64-bit value, which
    // ends in 808.
    execute("INSERT INTO " + t +
            " VALUES (-32768, -2147483648, -9223372036854775807, -12345678.91, "
            "3.141592653589793, '2024-02-29', '13:05:09', '1999-12-31 23:59:58', 'ab', 'Grüße – 日本')");
    // The high ends, with an empty text that must come back as an empty text and not as NULL.
    execute("INSERT INTO " + t +
            " VALUES (32767, 2147483647, 9223372036854775807, 0.5, 2.5, "
            "'0001-01-01', '00:00:00', '2000-01-01 00:00:00', 'abcde', '')");
    execute("INSERT INTO " + t + " VALUES (NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL)");
    const auto rows = queryValues(conn_, "SELECT s, i, b, n, f, d, tm, ts, c, v FROM " + t + " ORDER BY i");
    ASSERT_EQ(rows.size(), 3u);
    // NULLs sort last on PostgreSQL and first elsewhere.
    const Row nulls(10, std::nullopt);
    const Row low = {"-32768",     "-2147483648", "-9223372036854775807", dialect_.numericLow, dialect_.pi,
                     "2024-02-29", "13:05:09",    "1999-12-31 23:59:58",  dialect_.paddedChar, "Grüße – 日本"};
    // Two values change their look on the way back: 2.5 is written with six decimals, and a
    // timestamp at midnight is shown as its date alone.
    const Row high = {"32767",
                      "2147483647",
                      "9223372036854775807",
                      dialect_.numericHalf,
                      "2.500000",
                      "0001-01-01",
                      "00:00:00",
                      "2000-01-01",
                      "abcde",
                      ""};
    std::vector<Row> values(rows.begin(), rows.end());
    // Takes the row of NULLs out wherever the server sorted it. Two rows left of three proves that
    // exactly one was wholly NULL, and ORDER BY i leaves the low row before the high one.
    std::erase(values, nulls);
    ASSERT_EQ(values.size(), 2u) << "one row of NULLs expected";
    EXPECT_EQ(values[0], low);
    EXPECT_EQ(values[1], high);
}

TEST_P(StatementTest, BinaryValuesComeBackWhole) {
    const std::string t = table("bin", std::string("id INTEGER, data ") + dialect_.binaryType);
    execute("INSERT INTO " + t + " VALUES (1, " + dialect_.binaryLiteral + ")");
    const auto results = runQuery(conn_, "SELECT data FROM " + t);
    ASSERT_EQ(results.size(), 1u);
    // For a long type the result is announced with code 11 and its values are not looked at here.
    if (dialect_.binaryIsLong) {
        EXPECT_EQ(results[0].code, 11) << "a long column with rows is for the blob tools";
        return;
    }
    ASSERT_EQ(results[0].code, 1) << lastSqlError(conn_);
    ASSERT_EQ(results[0].values.size(), 1u);
    // Binary values are handed out as upper-case hex digits, two for each byte, so the four bytes
    // give eight characters.
    EXPECT_EQ(results[0].values[0][0], "00FF0041");
}

TEST_P(StatementTest, AValueLongerThanItsColumnIsNeverCutSilently) {
    const std::string t = table("long", "v VARCHAR(5)");
    const std::string value = "abcdefghijklmnopqrstuvwxyz";
    const int32_t inserted = ExecuteDirect(conn_, ("INSERT INTO " + t + " VALUES ('" + value + "')").c_str());
    // Only a refusal ends the test early. A server that took the row but shortened the text would
    // go on and fail the comparison below, where 26 letters are expected.
    if (dialect_.enforcesDeclaredSizes) {
        if (inserted == -5) return;  // refused by the server: nothing to cut
    }
    ASSERT_EQ(inserted, 1) << lastSqlError(conn_);
    const int32_t stmt = MakeSQL(conn_, ("SELECT v FROM " + t).c_str());
    ASSERT_GE(stmt, 0);
    ASSERT_EQ(Execute(conn_, stmt, -1), 0);
    char path[VUMO_RESULT_PATH_SIZE];
    int32_t rows = 0;
    ASSERT_EQ(NextResult(conn_, stmt, path, &rows), 1);
    ASSERT_EQ(NextRecord(conn_, stmt), 1);
    // 64 bytes are ample for the 26 letters, yet the call may still refuse with -5. What it may
    // not do is report success with a shortened text.
    std::vector<char> text(64);
    const int32_t found = GetFieldByIndex(conn_, stmt, 1, text.data(), 64);
    if (found == 1) {
        EXPECT_EQ(std::string(text.data()), value);
    } else {
        EXPECT_EQ(found, -5);
    }
    // The call is told of 6 bytes out of 8, so the last two are guards: a '#' still standing at
    // index 6 shows that nothing was written past the stated size.
    char small[8];
    std::memset(small, '#', sizeof small);
    // 26 letters and the closing NUL take 27 bytes. The refusal also empties the buffer, so a
    // caller who ignores the code does not find half a value in it.
    EXPECT_EQ(GetFieldByIndex(conn_, stmt, 1, small, 6), -5);
    EXPECT_EQ(lastSqlError(conn_, stmt),
              "The value of column 1 takes 27 bytes; the buffer of 6 bytes cannot hold it whole.");
    EXPECT_STREQ(small, "");
    EXPECT_EQ(small[6], '#');
    FreeSQL(conn_, stmt);
}

// Rows are fetched in blocks and handed out one at a time: every row and value arrives, NULLs
// and values longer than their column claims (SQLite keeps them) included, across the blocks.
TEST_P(StatementTest, RowsOfSeveralBlocksArriveWhole) {
    constexpr int kRows = 2500;
    const std::string t = table("blocks", "id INTEGER, v VARCHAR(12), f " + std::string(dialect_.doubleType));
    const bool sqlite = GetParam().server == Server::Sqlite;
    // On SQLite each 400th row gets a text beyond the declared 12 characters: row 400 holds 'long
    // value 400 beyond twelve', which is 28. The other servers enforce the size, so they get short
    // texts only.
    const std::string text = sqlite
                                 ? "CASE WHEN i % 400 = 0 THEN 'long value ' || i || ' beyond twelve' ELSE 'v' || i END"
                                 : "CONCAT('v', i)";
    // Ends in FROM, to be completed by each server's own way of counting from 1 to 2500. The NULL
    // case is tested first, but it never meets a long text: the first multiple of both 7 and 400
    // is 2800.
    const std::string select = "SELECT i, CASE WHEN i % 7 = 0 THEN NULL ELSE " + text + " END, i / 4.0 FROM ";
    const std::string count = std::to_string(kRows);
    if (GetParam().server == Server::Postgres)
        execute("INSERT INTO " + t + " " + select + "generate_series(1, " + count + ") AS n(i)");
    else if (GetParam().server == Server::MariaDb)
        execute("INSERT INTO " + t + " " + select + "(SELECT CAST(seq AS SIGNED) AS i FROM seq_1_to_" + count + ") n");
    else
        execute("INSERT INTO " + t + " " + select +
                "(WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c "
                "WHERE i < " +
                count + ") SELECT i FROM c) n");
    // The order by id puts the row with id i at index i - 1, which the loop relies on.
    const auto rows = queryValues(conn_, "SELECT id, v, f FROM " + t + " ORDER BY id");
    ASSERT_EQ(rows.size(), static_cast<size_t>(kRows));
    for (int i = 1; i <= kRows; ++i) {
        std::optional<std::string> v = "v" + std::to_string(i);
        if (sqlite && i % 400 == 0) v = "long value " + std::to_string(i) + " beyond twelve";
        if (i % 7 == 0) v = std::nullopt;
        // The quarters are exact in binary and need at most two decimals, so six decimals give one
        // certain text: row 1 is 0.250000 and row 2500 is 625.000000.
        char f[32];
        std::snprintf(f, sizeof f, "%.6f", i / 4.0);
        // The parentheses around the expected row keep its commas from splitting the macro's
        // arguments.
        ASSERT_EQ(rows[static_cast<size_t>(i - 1)], (Row{std::to_string(i), v, std::string(f)})) << "row " << i;
    }
}

TEST_P(StatementTest, ParameterArraysOfFiveHundredRowsInsert) {
    const std::string t = table("arrays", std::string("id INTEGER, small SMALLINT, amount ") + dialect_.doubleType +
                                              ", name VARCHAR(40), stamp TIMESTAMP, big BIGINT");
    const int32_t stmt = MakeSQL(
        conn_, ("INSERT INTO " + t + " (id, small, amount, name, stamp, big) VALUES (?, ?, ?, ?, ?, ?)").c_str());
    ASSERT_GE(stmt, 0) << lastSqlError(conn_);
    constexpr int32_t kRows = 500;
    // The distance in bytes from one name to the next: 40 for the column and one for the closing
    // NUL. The é takes two bytes in UTF-8, so 'name-499-é' uses 12 of them with its NUL.
    constexpr int32_t kNameLength = 41;
    // One length entry per row and parameter: 0 for the values of fixed size, -3 (ODBC's SQL_NTS)
    // for texts that end at their NUL, and -1 for NULL.
    std::vector<int32_t> ids(kRows), idLengths(kRows, 0), smallLengths(kRows, 0), amountLengths(kRows, 0),
        nameLengths(kRows, -3), stampLengths(kRows, 0), bigLengths(kRows, 0);
    std::vector<int16_t> smalls(kRows);
    std::vector<double> amounts(kRows);
    // The names lie in one block, row r starting at byte r * 41.
    std::vector<char> names(kRows * kNameLength, '\0');
    std::vector<SQL_TIMESTAMP_STRUCT> stamps(kRows);
    std::vector<int64_t> bigs(kRows);
    for (int32_t r = 0; r < kRows; ++r) {
        ids[r] = r;
        // Runs from -250 to 249, so both signs are covered; row 7 gives -243.
        smalls[r] = static_cast<int16_t>(r - 250);
        amounts[r] = r * 0.25;
        std::snprintf(&names[static_cast<size_t>(r) * kNameLength], kNameLength, "name-%d-é", r);
        // The remainder keeps the day between 1 and 28, valid in any month: row 7 falls on the 8th
        // and row 499, with remainder 23, on the 24th.
        stamps[r] = SQL_TIMESTAMP_STRUCT{2020, 1, static_cast<SQLUSMALLINT>(1 + r % 28), 12, 30, 15, 0};
        // The shift binds tighter than the |, and r stays below 512, so the result is 2^40 + r:
        // 1099511627783 for row 7. It does not fit 32 bits, so a narrowed value would show.
        bigs[r] = int64_t{1} << 40 | r;
    }
    // The length entry outranks the buffer: row 7 still has its text in names, but must arrive as
    // NULL.
    nameLengths[7] = -1;  // one NULL
    char* namesArray = names.data();
    // The type names set the element width, and they are not those of C++ or SQL: "long" goes with
    // 32-bit elements and "integer" with 16-bit ones. A mixed-up name would make the rows be read
    // at the wrong distance.
    EXPECT_EQ(BindParamArray(conn_, stmt, 1, "long", ids.data(), idLengths.data(), kRows, 0), 0) << lastSqlError(conn_);
    EXPECT_EQ(BindParamArray(conn_, stmt, 2, "integer", smalls.data(), smallLengths.data(), kRows, 0), 0);
    EXPECT_EQ(BindParamArray(conn_, stmt, 3, "double", amounts.data(), amountLengths.data(), kRows, 0), 0);
    // Text differs from the other types: the argument is the address of a pointer to the block,
    // and the element size must be given, where the others pass 0.
    EXPECT_EQ(BindParamArray(conn_, stmt, 4, "char", &namesArray, nameLengths.data(), kRows, kNameLength), 0);
    EXPECT_EQ(BindParamArray(conn_, stmt, 5, "timestamp", stamps.data(), stampLengths.data(), kRows, 0), 0);
    EXPECT_EQ(BindParamArray(conn_, stmt, 6, "bigint", bigs.data(), bigLengths.data(), kRows, 0), 0);
    ASSERT_EQ(BeginTrans(conn_), 0);  // one transaction: SQLite syncs its file at each commit
    // -1 runs the statement for all the rows bound.
    EXPECT_GE(Execute(conn_, stmt, -1), 0) << lastSqlError(conn_, stmt);
    ASSERT_EQ(CommitTrans(conn_), 0);
    int16_t failed[4];
    int32_t capacity = 4;
    // No row failed, so the count is 0 although there is room for four entries.
    EXPECT_EQ(GetActionStatus(conn_, stmt, failed, &capacity), 0);
    EXPECT_EQ(WaitForTableReady(conn_, t.c_str(), kRows, 10), 0);
    FreeSQL(conn_, stmt);
    // Row 7 is the one with the NULL name and row 499 is the last of the array.
    const auto rows = queryValues(
        conn_, "SELECT id, small, amount, name, stamp, big FROM " + t + " WHERE id IN (7, 499) ORDER BY id");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], (Row{"7", "-243", "1.750000", std::nullopt, "2020-01-08 12:30:15", "1099511627783"}));
    EXPECT_EQ(rows[1], (Row{"499", "249", "124.750000", "name-499-é", "2020-01-24 12:30:15", "1099511628275"}));
}

TEST_P(StatementTest, OneBadRowInAnArrayIsReported) {
    const std::string t = table("badrow", "id INTEGER PRIMARY KEY");
    execute("INSERT INTO " + t + " VALUES (3)");
    const int32_t stmt = MakeSQL(conn_, ("INSERT INTO " + t + " (id) VALUES (?)").c_str());
    ASSERT_GE(stmt, 0) << lastSqlError(conn_);
    // Each value equals its index, and 3 is in the table already, so the entry at index 3 breaks
    // the primary key.
    std::vector<int32_t> ids = {0, 1, 2, 3, 4, 5};
    ASSERT_EQ(BindParamArray(conn_, stmt, 1, "long", ids.data(), nullptr, 6, 0), 0);
    // One failing row is enough for -5, even where the driver inserted the others.
    EXPECT_EQ(Execute(conn_, stmt, -1), -5);
    EXPECT_NE(lastSqlError(conn_, stmt), "");

    std::vector<int16_t> failed(8, -1);
    int32_t capacity = 8;
    const int32_t count = GetActionStatus(conn_, stmt, failed.data(), &capacity);
    // All six rows are reported where the array fails as a whole. Elsewhere the first entry is 3,
    // which shows that rows are counted from 0.
    if (dialect_.failsWholeArray) {
        EXPECT_EQ(count, 6);
    } else {
        ASSERT_GE(count, 1);
        EXPECT_EQ(failed[0], 3);
    }
    // With room for one entry the call still returns the full count, so a caller can tell that the
    // list was cut.
    int32_t one = 1;
    std::vector<int16_t> first(2, -1);
    EXPECT_EQ(GetActionStatus(conn_, stmt, first.data(), &one), count);
    EXPECT_EQ(first[1], -1) << "no more entries than the capacity";
    FreeSQL(conn_, stmt);
}

TEST_P(StatementTest, ARowCountResultHasAnEmptyPath) {
    const std::string t = table("rowcount", "id INTEGER");
    execute("INSERT INTO " + t + " VALUES (1)");
    execute("INSERT INTO " + t + " VALUES (2)");
    // The update is read through the result calls here: it counts as a result with code 1 and two
    // rows, but has no columns and so no schema file to name.
    const auto results = runQuery(conn_, "UPDATE " + t + " SET id = id + 10");
    ASSERT_GE(results.size(), 1u);
    EXPECT_EQ(results[0].code, 1);
    EXPECT_EQ(results[0].path, "");
    EXPECT_EQ(results[0].rows, 2);
    EXPECT_EQ(ExecuteDirect(conn_, ("UPDATE " + t + " SET id = id + 1").c_str()), 2);
    // A statement that touches no row gives 0, which is a success; failures are negative.
    EXPECT_EQ(ExecuteDirect(conn_, ("DELETE FROM " + t + " WHERE id < 0").c_str()), 0);
}

TEST_P(StatementTest, RowCountsAboveSixteenBitsAreReportedWhole) {
    const std::string t = table("many", "id INTEGER");
    ASSERT_EQ(BeginTrans(conn_), 0);
    // A recursive query makes the 200 starting rows, a form all three servers accept.
    EXPECT_EQ(ExecuteDirect(conn_, ("INSERT INTO " + t +
                                    " WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL "
                                    "SELECT n + 1 FROM c WHERE n < 200) SELECT n FROM c")
                                       .c_str()),
              200)
        << lastSqlError(conn_);
    // Joining the table with itself gives 200 * 200 = 40000 rows. A signed 16-bit count ends at
    // 32767 and would show -25536 here.
    EXPECT_EQ(ExecuteDirect(conn_, ("INSERT INTO " + t + " SELECT a.id FROM " + t + " a, " + t + " b").c_str()), 40000)
        << lastSqlError(conn_);
    // The 200 first rows and the 40000 added ones.
    EXPECT_EQ(ExecuteDirect(conn_, ("UPDATE " + t + " SET id = id + 1").c_str()), 40200);
    ASSERT_EQ(CommitTrans(conn_), 0);
}

TEST_P(StatementTest, SchemaFilesAreNamedAndWrittenForEachResult) {
    // File names are appended to the setting as it stands, so the folder needs its closing slash.
    const std::string folder = tarnwick::testing::makeTempFolder("vumo-schema-") + "/";
    PassSetting("TempDir", folder.c_str());
    const std::string t = table("schema", "id INTEGER, name VARCHAR(30), amount NUMERIC(10,2)");
    // The alias holds a single quote, which is also the mark around attribute values in the schema
    // file. The table stays empty, so there is a schema to write but no record to read.
    const int32_t stmt = MakeSQL(conn_, ("SELECT id, name, amount AS \"it's\" FROM " + t).c_str());
    ASSERT_GE(stmt, 0) << lastSqlError(conn_);
    for (int round = 0; round < 2; ++round) {  // a second execution numbers its results afresh
        ASSERT_GE(Execute(conn_, stmt, -1), 0) << lastSqlError(conn_, stmt);
        char path[VUMO_RESULT_PATH_SIZE];
        int32_t rows = -7;
        ASSERT_EQ(NextResult(conn_, stmt, path, &rows), 1) << lastSqlError(conn_, stmt);
        char expected[64];
        // Connection, statement and result number, two digits each: connection 3 and statement 0
        // give VUMO_03_00_01.XML. The last number is 01 in both rounds.
        std::snprintf(expected, sizeof expected, "VUMO_%02d_%02d_01.XML", conn_, stmt);
        EXPECT_EQ(std::string(path), folder + expected);
        EXPECT_EQ(NextRecord(conn_, stmt), 0);
        EXPECT_EQ(NextResult(conn_, stmt, path, &rows), 0);
    }
    // Opened as binary so that the line ends stay \r\n, as the expected texts have them.
    std::ifstream file(
        folder + "VUMO_" + (conn_ < 10 ? "0" : "") + std::to_string(conn_) + "_0" + std::to_string(stmt) + "_01.XML",
        std::ios::binary);
    std::stringstream content;
    content << file.rdbuf();
    const std::string text = content.str();
    const std::string head = "<xml xmlns:s='uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882'\r\n";
    EXPECT_EQ(text.substr(0, head.size()), head);
    EXPECT_NE(text.find("  <s:AttributeType name='id' rs:number='1' rs:nullable='true' rs:write='true'>\r\n"
                        "     <s:datatype dt:type='int' dt:maxLength='4' rs:precision='10' rs:fixedlength='true' />\r\n"
                        "  </s:AttributeType>\r\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("name='name' rs:number='2'"), std::string::npos);
    EXPECT_NE(text.find("dt:type='string' dt:maxLength='30' />"), std::string::npos) << text;
    // The name with the quote is replaced by fld and the column's two-digit number, here fld03.
    EXPECT_NE(text.find("  <s:AttributeType name='fld03' rs:number='3' rs:nullable='true' rs:write='true'>\r\n" +
                        std::string(dialect_.numericSchemaLine) + "\r\n"),
              std::string::npos)
        << text;
    const std::string tail = "<rs:data>\r\n</rs:data>\r\n</xml>\r\n";
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
    FreeSQL(conn_, stmt);
}

TEST_P(StatementTest, CataloguePseudoStatementsListTables) {
    const std::string t = table("catalogue", "id INTEGER PRIMARY KEY");
    const int32_t stmt = MakeSQL(conn_, "SQLTables(TABLE)");
    ASSERT_GE(stmt, 0);
    bool found = false;
    // The second round shows that a catalogue statement can be executed again after its rows were
    // read to the end.
    for (int round = 0; round < 2; ++round) {
        EXPECT_GE(Execute(conn_, stmt, -1), 0) << lastSqlError(conn_, stmt);
        char path[VUMO_RESULT_PATH_SIZE];
        int32_t rows = 0;
        ASSERT_EQ(NextResult(conn_, stmt, path, &rows), 1) << lastSqlError(conn_, stmt);
        char name[256];
        while (NextRecord(conn_, stmt) == 1) {
            // The third column of ODBC's SQLTables result is the table name.
            ASSERT_EQ(GetFieldByIndex(conn_, stmt, 3, name, sizeof name), 1);
            found = found || std::string(name) == t;
        }
        EXPECT_TRUE(found) << t << " not listed";
    }
    FreeSQL(conn_, stmt);
    const auto keys = runQuery(conn_, "SQLPrimaryKeys(" + t + ")");
    ASSERT_FALSE(keys.empty());
    EXPECT_EQ(keys[0].code, 1) << lastSqlError(conn_);
}

TEST_P(StatementTest, ColumnTypesAndNumbers) {
    const std::string t = table("numbers", "i INTEGER, c VARCHAR(10), f " + std::string(dialect_.doubleType));
    execute("INSERT INTO " + t + " VALUES (42, '12.5x', 2.25)");
    char types[128];
    EXPECT_EQ(GetColumnType(conn_, ("SELECT i, c, f FROM " + t).c_str(), types, sizeof types), 1);
    EXPECT_EQ(std::string(types), "SQL_INTEGER,SQL_VARCHAR," + std::string(dialect_.doubleTypeName));
    // The first name, SQL_INTEGER, would just fit 12 bytes with its NUL, yet the buffer comes back
    // empty: the list is given whole or not at all.
    EXPECT_EQ(GetColumnType(conn_, ("SELECT i, c, f FROM " + t).c_str(), types, 12), 0);
    EXPECT_STREQ(types, "");
    // A statement the server rejects gives 0, while a bad connection handle gives -1.
    EXPECT_EQ(GetColumnType(conn_, "SELEKT nothing", types, sizeof types), 0);
    EXPECT_EQ(GetColumnType(-1, "SELECT 1", types, sizeof types), -1);

    const int32_t stmt = MakeSQL(conn_, ("SELECT i, c, f FROM " + t).c_str());
    ASSERT_GE(Execute(conn_, stmt, -1), 0);
    EXPECT_EQ(HasResult(conn_, stmt), 3);
    char path[VUMO_RESULT_PATH_SIZE];
    int32_t rows = 0;
    ASSERT_EQ(NextResult(conn_, stmt, path, &rows), 1);
    // The fields below belong to the current record, so one has to be fetched first.
    ASSERT_EQ(NextRecord(conn_, stmt), 1);
    double value = 0;
    EXPECT_EQ(GetDoubleFieldByIndex(conn_, stmt, 1, &value), 1);
    EXPECT_EQ(value, 42);
    EXPECT_EQ(GetDoubleFieldByIndex(conn_, stmt, 3, &value), 1);
    EXPECT_EQ(value, 2.25);
    // The text begins with a number, but the column's type decides, not its content.
    EXPECT_EQ(GetDoubleFieldByIndex(conn_, stmt, 2, &value), -20) << "varchar gives no number";
    // Columns count from 1 to 3 here; 4 and 0 lie just outside and give -15, for texts as for
    // numbers.
    EXPECT_EQ(GetDoubleFieldByIndex(conn_, stmt, 4, &value), -15);
    EXPECT_EQ(GetDoubleFieldByIndex(conn_, stmt, 0, &value), -15);
    char text[16];
    EXPECT_EQ(GetFieldByIndex(conn_, stmt, 4, text, sizeof text), -15);
    EXPECT_EQ(NextRecord(conn_, stmt), 0);
    FreeSQL(conn_, stmt);
}

TEST_P(StatementTest, BadInputGivesTheDocumentedErrorCodes) {
    const std::string t = table("bad", "a INTEGER, b INTEGER");
    // Some drivers prepare lazily: the unbalanced quote then fails the execution.
    const int32_t unbalanced = MakeSQL(conn_, "SELECT 'unbalanced FROM nowhere");
    if (unbalanced >= 0) {
        EXPECT_EQ(Execute(conn_, unbalanced, -1), -5);
        EXPECT_EQ(FreeSQL(conn_, unbalanced), 0);
    } else {
        EXPECT_EQ(unbalanced, -5);
    }
    EXPECT_NE(lastSqlError(conn_), "");
    // Two markers stand against one named column, and MakeSQL already refuses this, before
    // anything is bound.
    EXPECT_EQ(MakeSQL(conn_, ("INSERT INTO " + t + " (a) VALUES (?, ?)").c_str()), -16) << lastSqlError(conn_);
    // Handle 0 also shows that the unbalanced statement and the refused one hold no slot any more.
    EXPECT_EQ(MakeSQL(conn_, ("SELECT a FROM " + t + " WHERE a = '?'").c_str()), 0) << "a quoted ? is no marker";
    EXPECT_EQ(FreeSQL(conn_, 0), 0);
    EXPECT_EQ(MakeSQL(conn_, nullptr), -1);
    EXPECT_EQ(MakeSQL(-1, "SELECT 1"), -1);
    EXPECT_EQ(ExecuteDirect(conn_, "NOT A STATEMENT"), -5);
    EXPECT_EQ(ExecuteDirect(conn_, nullptr), -5);

    const int32_t stmt = MakeSQL(conn_, ("INSERT INTO " + t + " (a, b) VALUES (?, ?)").c_str());
    ASSERT_GE(stmt, 0) << lastSqlError(conn_);
    // Nothing is bound yet, and both markers need an array.
    EXPECT_EQ(Execute(conn_, stmt, -1), -13);
    std::vector<int32_t> a(500, 1), b(500, 2);
    // Type names are matched by case: "integer" is accepted in the array test, "Integer" is not.
    // The refused call leaves the parameter unbound, so the next line can bind it.
    EXPECT_EQ(BindParamArray(conn_, stmt, 1, "Integer", a.data(), nullptr, 500, 0), -1);
    EXPECT_EQ(BindParamArray(conn_, stmt, 1, "long", a.data(), nullptr, 500, 0), 0);
    EXPECT_EQ(BindParamArray(conn_, stmt, 1, "long", a.data(), nullptr, 500, 0), -1) << "bound already";
    // The first array bound sets the row count for the statement, 500 here, and later ones must
    // match it.
    EXPECT_EQ(BindParamArray(conn_, stmt, 2, "long", b.data(), nullptr, 400, 0), -1) << "another array size";
    EXPECT_EQ(BindParamArray(conn_, stmt, 3, "long", b.data(), nullptr, 500, 0), -1);
    EXPECT_EQ(BindParamArray(conn_, stmt, 0, "long", b.data(), nullptr, 500, 0), -1);
    EXPECT_EQ(BindParamArray(conn_, stmt, 2, "long", nullptr, nullptr, 500, 0), -1);
    EXPECT_EQ(BindParamArray(conn_, stmt + 1, 1, "long", b.data(), nullptr, 500, 0), -1);
    // None of the refused calls counted: parameter 2 is still unbound, so the code is the same as
    // before any binding.
    EXPECT_EQ(Execute(conn_, stmt, -1), -13);
    EXPECT_EQ(BindParamArray(conn_, stmt, 2, "long", b.data(), nullptr, 500, 0), 0);
    // The row count must be -1 for the whole array or lie between 1 and its size. 0 and -2 give
    // -11, while 501 against 500 bound rows has a code of its own, -14.
    EXPECT_EQ(Execute(conn_, stmt, 0), -11);
    EXPECT_EQ(Execute(conn_, stmt, -2), -11);
    EXPECT_EQ(Execute(conn_, stmt, 501), -14);
    ASSERT_EQ(BeginTrans(conn_), 0);
    // Runs the first 10 rows of the array only. The bindings stay in force, so the full run that
    // follows adds 500 more, 510 in all.
    EXPECT_GE(Execute(conn_, stmt, 10), 0) << lastSqlError(conn_, stmt);
    EXPECT_EQ(WaitForTableReady(conn_, t.c_str(), 10, 10), 0);
    EXPECT_GE(Execute(conn_, stmt, -1), 0);
    EXPECT_EQ(WaitForTableReady(conn_, t.c_str(), 510, 10), 0);
    ASSERT_EQ(CommitTrans(conn_), 0);

    // One handle below the range, one above it, and 49, the last valid slot, which is in range but
    // unused.
    for (int32_t bad : {-1, 50, 49}) {
        char path[VUMO_RESULT_PATH_SIZE];
        int32_t rows = 0;
        double value = 0;
        char text[8];
        EXPECT_EQ(Execute(conn_, bad, -1), -1);
        EXPECT_EQ(NextResult(conn_, bad, path, &rows), -1);
        EXPECT_EQ(NextRecord(conn_, bad), -1);
        EXPECT_EQ(HasResult(conn_, bad), -1);
        EXPECT_EQ(GetFieldByIndex(conn_, bad, 1, text, sizeof text), -1);
        EXPECT_EQ(GetDoubleFieldByIndex(conn_, bad, 1, &value), -1);
        EXPECT_EQ(FreeSQL(conn_, bad), -1);
        // This call answers a bad statement with -15, not with the -1 of the others; -1 is what it
        // gives for a bad connection.
        EXPECT_EQ(GetActionStatus(conn_, bad, nullptr, nullptr), -15);
        EXPECT_EQ(Execute(49, stmt, -1), -1);
    }
    EXPECT_EQ(GetActionStatus(-1, stmt, nullptr, nullptr), -1);
    char message[64];
    char* buffer = message;
    EXPECT_EQ(GetLastErrorMsg(conn_, 49, -5, &buffer, sizeof message), -1) << "a free statement slot";
    EXPECT_EQ(GetLastErrorMsg(conn_, stmt, -5, &buffer, sizeof message), 0);
    EXPECT_EQ(FreeSQL(conn_, stmt), 0);
}

TEST_P(StatementTest, FiftyStatementSlotsPerConnection) {
    std::vector<int32_t> statements;
    for (int i = 0; i < 50; ++i) statements.push_back(MakeSQL(conn_, "SQLTables()"));
    EXPECT_EQ(statements.front(), 0);
    EXPECT_EQ(statements.back(), 49);
    // All the slots from 0 to 49 are taken, so the next statement is refused until one is freed.
    EXPECT_EQ(MakeSQL(conn_, "SQLTables()"), -1);
    EXPECT_EQ(FreeSQL(conn_, 7), 0);
    // Slot 7 is the only free one, so the new statement must get it.
    EXPECT_EQ(MakeSQL(conn_, "SQLTables()"), 7);
    EXPECT_EQ(IsFastReadOk(conn_), 1);
    EXPECT_EQ(IsFastWriteOk(conn_), 1);
    EXPECT_EQ(IsFastReadOk(-1), -1);
    EXPECT_EQ(IsFastWriteOk(50), -1);
}

TEST_P(StatementTest, QueryColumnsAreDescribedLineByLine) {
    const std::string t = table("describe", "id INTEGER, name VARCHAR(30)");
    // SetUp has checked that the handle is open, so the lookup has an entry to give.
    DbConnection& connection = *connectionTable().find(conn_);
    std::string lines, error;
    ASSERT_EQ(describeQueryColumns(connection, "SELECT id, name AS \"it's\", 1 + id FROM " + t, lines, error), 0)
        << error;
    std::istringstream read(lines);
    std::string first, second;
    std::getline(read, first);
    std::getline(read, second);
    EXPECT_EQ(first, "< col_number='1' name='id' type='SQL_INTEGER' size='10' >");
    // The name with a quote gives way to fld and the column's number, as in the schema files,
    // since these lines put names between single quotes too.
    EXPECT_EQ(second, "< col_number='2' name='fld02' type='SQL_VARCHAR' size='30' >");
    // Each of the three columns ends its line with a newline. The third, a computed one, is only
    // counted here.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 3);
    // Handle 0 is the first slot, so it can only be given out if describing left no statement
    // behind.
    EXPECT_EQ(MakeSQL(conn_, "SQLTables()"), 0) << "the describing slot was given back";
    EXPECT_EQ(describeQueryColumns(connection, "SELECT nothing FROM no_such_table_anywhere", lines, error), -1);
    EXPECT_NE(error, "");
    // The lines of the earlier success are cleared by the failure and cannot be taken for its
    // answer.
    EXPECT_EQ(lines, "");
}

// Runs each TEST_P above once for every entry of allDrivers(), with test names from
// driverCaseName.
INSTANTIATE_TEST_SUITE_P(Drivers, StatementTest, ::testing::ValuesIn(allDrivers()), driverCaseName);

TEST(StatementResults, MultipleResultsAreNumbered) {
    TARNWICK_REQUIRE_SOURCE(source, Server::Postgres);
    OpenChannel channel(source.nativeConnectionString());
    ASSERT_GE(channel.handle(), 0);
    useFreshResultFolder();
    // Two queries in one text, with different numbers of columns, so a result read with the
    // columns of the other would show.
    const auto results = runQuery(channel.handle(), "SELECT 1 AS a; SELECT 2 AS b, CAST('x' AS VARCHAR(5)) AS c");
    ASSERT_EQ(results.size(), 2u) << lastSqlError(channel.handle());
    EXPECT_EQ(results[0].code, 1);
    EXPECT_NE(results[0].path.find("_01.XML"), std::string::npos) << results[0].path;
    EXPECT_EQ(results[0].values, (std::vector<Row>{{"1"}}));
    EXPECT_NE(results[1].path.find("_02.XML"), std::string::npos) << results[1].path;
    EXPECT_EQ(results[1].values, (std::vector<Row>{{"2", "x"}}));
}

TEST(StatementResults, APathLongerThanTheBufferIsRefused) {
    OpenChannel channel(freshSqliteFile());
    ASSERT_GE(channel.handle(), 0);
    // The folder alone takes 92 characters and a name such as VUMO_00_00_01.XML another 17, so the
    // path needs 109 and a closing NUL.
    PassSetting("TempDir", ("/" + std::string(90, 'x') + "/").c_str());
    const int32_t stmt = MakeSQL(channel.handle(), "SELECT 1");
    ASSERT_EQ(Execute(channel.handle(), stmt, -1), 0);
    // One byte more than the size the interface promises to respect; the '#' in it must survive.
    std::vector<char> path(VUMO_RESULT_PATH_SIZE + 1, '#');
    int32_t rows = 0;
    // Execute has succeeded, and the path is refused only when the result is asked for.
    EXPECT_EQ(NextResult(channel.handle(), stmt, path.data(), &rows), -17);
    EXPECT_EQ(path.back(), '#');
}

}  // namespace
}  // namespace vumo::testing
