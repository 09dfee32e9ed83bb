/*
 * Checks that BlockFetcher gives the same values as plain ODBC calls on SQLite, PostgreSQL and
 * MariaDB. fillFixture builds a table in the server's own dialect, and requestsOf turns the
 * described columns into fetch requests. The same query is then read twice, by readCellByCell as
 * the reference and by readInBlocks through the fetcher, and both results are compared as optional
 * strings. Further tests cover results without long columns and values longer than the size their
 * driver reports.
 */
#include "odbc/block_fetcher.h"
#include "odbc/diagnostics.h"
#include "odbc/long_value.h"
#include "odbc/result_columns.h"
#include "odbc/sql_types.h"
#include "odbc_test_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

namespace {

using odbc::testing::ScratchTable;
using odbc::testing::Server;
using Cell = std::optional<std::string>;
using Rows = std::vector<std::vector<Cell>>;

// Enough to cross a block boundary at both tested sizes and to end in a partly filled block: 1000
// + 100 rows, or 157 blocks of 7 and one more row.
constexpr int kRows = 1100;

// The pieces of the fixture's SQL that differ between the servers.
struct Dialect {
    // The arguments of these functions are SQL expressions as text, not values: concat("'a'", "i")
    // builds a piece of a query that the server evaluates for each row.
    std::function<std::string(const std::string&, const std::string&)> concat;
    std::function<std::string(const std::string&)> text;   // n characters 'x'
    std::function<std::string(const std::string&)> bytes;  // n bytes
    std::function<std::string(const std::string&)> day;    // 2020-01-01 plus n days
    std::function<std::string(const std::string&)> stamp;  // 2020-01-01 00:00:00 plus n seconds
    const char* longText;
    const char* longBinary;
};

// The initializers follow the order of Dialect's members. The byte expressions for PostgreSQL and
// MariaDB also use i themselves, so they work only in a query that has a column of that name.
// SQLite's are random, which is why the tests take their expected values from the filled table and
// do not compute them.
Dialect dialectOf(Server server) {
    auto pipes = [](const std::string& a, const std::string& b) { return a + " || " + b; };
    switch (server) {
    case Server::Sqlite:
        return {pipes,
                [](const std::string& n) { return "replace(hex(zeroblob(" + n + ")), '00', 'x')"; },
                [](const std::string& n) { return "randomblob(" + n + ")"; },
                [](const std::string& n) { return "date('2020-01-01', '+' || " + n + " || ' days')"; },
                [](const std::string& n) { return "datetime('2020-01-01 00:00:00', '+' || " + n + " || ' seconds')"; },
                "TEXT",
                "BLOB"};
    case Server::Postgres:
        return {
            pipes,
            [](const std::string& n) { return "repeat('x', " + n + ")"; },
            [](const std::string& n) { return "convert_to(repeat(chr(65 + i % 26), " + n + "), 'UTF8')"; },
            [](const std::string& n) { return "DATE '2020-01-01' + " + n; },
            [](const std::string& n) { return "TIMESTAMP '2020-01-01 00:00:00' + " + n + " * INTERVAL '1 second'"; },
            "TEXT",
            "BYTEA"};
    case Server::MariaDb:
        return {[](const std::string& a, const std::string& b) { return "CONCAT(" + a + ", " + b + ")"; },
                [](const std::string& n) { return "REPEAT('x', " + n + ")"; },
                [](const std::string& n) { return "CAST(REPEAT(CHAR(65 + i % 26), " + n + ") AS BINARY)"; },
                [](const std::string& n) { return "DATE_ADD('2020-01-01', INTERVAL " + n + " DAY)"; },
                [](const std::string& n) { return "TIMESTAMPADD(SECOND, " + n + ", '2020-01-01 00:00:00')"; },
                "LONGTEXT",
                "LONGBLOB"};
    }
    return {};
}

// Every fixture type, a NULL in each column every fifth row, long texts and binaries on the
// rows around block boundaries (of 7 rows and of 1000), and one of 70,000 characters.
void fillFixture(const ScratchTable& table) {
    const Dialect d = dialectOf(table.server());
    table.execute("CREATE TABLE " + table.name() +
                  " (id INTEGER, small SMALLINT, big BIGINT, amount NUMERIC(12,3), ratio DOUBLE PRECISION, day DATE,"
                  " stamp TIMESTAMP NULL, name VARCHAR(20), note " +
                  d.longText + ", data " + d.longBinary + ")");
    // The remainder shifts the NULLs between columns, so that no row is NULL throughout: with 0
    // they fall on rows 5, 10 and so on, with 1 on rows 1, 6 and 11.
    auto nullEvery = [](int remainder, const std::string& value) {
        return "CASE WHEN i % 5 = " + std::to_string(remainder) + " THEN NULL ELSE " + value + " END";
    };
    // With blocks of 7, the remainders 0 and 1 are the last row of a block and the first of the
    // next: rows 7 and 8 get lengths 1507 and 1508. Rows 998 to 1002 do the same around 1000. The
    // other rows stay at 12 or less, so long and short values alternate in one column.
    const std::string longLength =
        "CASE WHEN i = 1000 THEN 70000 WHEN i % 7 IN (0, 1) OR i BETWEEN 998 AND 1002 THEN 1500 + i ELSE i % 13 END";
    // The expressions follow the column order of the CREATE TABLE, as the INSERT names no columns.
    // The values are chosen to show mistakes: negative numbers up to row 99, products too large
    // for 32 bits, and umlauts that take two bytes each in UTF-8. Row 1000 has a remainder of 0
    // modulo 5, so its long note and data are not NULL.
    const std::string select =
        "SELECT i, " + nullEvery(0, "i - 100") + ", " + nullEvery(1, "i * 100000000000") + ", " +
        nullEvery(2, "i * 1.125") + ", " + nullEvery(3, "i / 8.0") + ", " + nullEvery(4, d.day("i")) + ", " +
        nullEvery(0, d.stamp("(i * 61)")) + ", " + nullEvery(1, d.concat("'Grüße '", "i")) + ", " +
        nullEvery(2, d.concat(d.text(longLength), "i")) + ", " + nullEvery(3, d.bytes(longLength));
    const std::string count = std::to_string(kRows);
    if (table.server() == Server::Postgres) {
        table.execute("INSERT INTO " + table.name() + " " + select + " FROM generate_series(1, " + count + ") AS g(i)");
        return;
    }
    if (table.server() == Server::MariaDb) {  // its recursion stops at 1000 rows; the sequence engine does not
        // The cast makes the sequence number signed, because i - 100 is below zero for the first
        // 99 rows.
        table.execute("INSERT INTO " + table.name() + " " + select +
                      " FROM (SELECT CAST(seq AS SIGNED) AS i FROM seq_1_to_" + count + ") AS n");
        return;
    }
    table.execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + count +
                  ") INSERT INTO " + table.name() + " " + select + " FROM n");
}

// How a layer would ask for the column's values.
odbc::FetchColumn requestFor(const odbc::ResultColumn& column) {
    constexpr SQLULEN kLongSize = 4000;
    // An unbounded request marks a column whose reported size cannot be relied on as a limit: a
    // long type, a size of 0 for unknown, or more than 4000.
    const bool unbounded = odbc::isLongType(column.sqlType) || column.size == 0 || column.size > kLongSize;
    switch (column.sqlType) {
    case SQL_TINYINT:
    case SQL_SMALLINT:
    case SQL_INTEGER:
    case SQL_BIGINT: return {SQL_C_SBIGINT, sizeof(std::int64_t)};
    case SQL_REAL:
    case SQL_FLOAT:
    case SQL_DOUBLE: return {SQL_C_DOUBLE, sizeof(double)};
    case SQL_TYPE_DATE:
    // Dates are fetched as timestamps too, so that a single struct serves both kinds of column;
    // the time fields of a date are then zero.
    case SQL_TYPE_TIMESTAMP: return {SQL_C_TYPE_TIMESTAMP, sizeof(SQL_TIMESTAMP_STRUCT)};
    case SQL_DECIMAL:
    // Room beyond the digits for a sign, a decimal point and the terminating zero. NUMERIC(12,3)
    // needs 15 bytes: -123456789.123 has 14 characters.
    case SQL_NUMERIC: return {SQL_C_CHAR, column.size + 3};
    default:
        if (odbc::isBinaryType(column.sqlType)) return {SQL_C_BINARY, column.size, unbounded};
        // A character may take four bytes in UTF-8, and one byte more holds the terminator, so a
        // VARCHAR(20) reported with size 20 asks for 81. Binary data above needs neither.
        return {SQL_C_CHAR, column.size * 4 + 1, unbounded};
    }
}

// Both ways of reading format their fixed values here, so equal strings mean equal values.
// Whatever is neither an integer nor a double is taken for a timestamp, so value has to point to
// the struct that belongs to cType.
std::string fixedText(SQLSMALLINT cType, const void* value) {
    char text[96];
    if (cType == SQL_C_SBIGINT) {
        std::snprintf(text, sizeof text, "%lld", static_cast<long long>(*static_cast<const std::int64_t*>(value)));
    } else if (cType == SQL_C_DOUBLE) {
        // Hexadecimal notation writes the double exactly; decimal digits could round away a
        // difference in the last bits.
        std::snprintf(text, sizeof text, "%a", *static_cast<const double*>(value));
    } else {
        const auto& t = *static_cast<const SQL_TIMESTAMP_STRUCT*>(value);
        std::snprintf(text, sizeof text, "%d-%d-%d %d:%d:%d.%u", t.year, t.month, t.day, t.hour, t.minute, t.second,
                      static_cast<unsigned>(t.fraction));
    }
    return text;
}

// Separates values of varying length, which are compared as raw bytes, from the fixed ones that go
// through fixedText.
bool holdsBytes(SQLSMALLINT cType) { return cType == SQL_C_CHAR || cType == SQL_C_BINARY; }

// The values read as before: one fetch per row and one SQLGetData per cell.
Rows readCellByCell(SQLHSTMT statement, const std::vector<odbc::FetchColumn>& requests) {
    Rows rows;
    // check throws on a failure and hands other codes back, so the end of the result arrives here
    // as SQL_NO_DATA.
    while (odbc::check(SQLFetch(statement), SQL_HANDLE_STMT, statement, "SQLFetch") != SQL_NO_DATA) {
        std::vector<Cell> row;
        // The cells are read in ascending column order, which is the order that ODBC guarantees
        // for SQLGetData with a plain driver.
        for (std::size_t i = 0; i < requests.size(); ++i) {
            const auto number = static_cast<SQLUSMALLINT>(i + 1);
            if (holdsBytes(requests[i].cType)) {
                row.push_back(odbc::readWhole(statement, number, requests[i].cType));
                continue;
            }
            // One buffer serves the three fixed types: the timestamp struct is the largest at 16
            // bytes, and the alignment suits the 64-bit integer and the double.
            alignas(8) unsigned char value[sizeof(SQL_TIMESTAMP_STRUCT)] = {};
            SQLLEN indicator = 0;
            odbc::check(SQLGetData(statement, number, requests[i].cType, value, sizeof value, &indicator),
                        SQL_HANDLE_STMT, statement, "SQLGetData");
            // For a NULL the driver sets the indicator and need not touch the buffer, so its
            // content must not be formatted.
            row.push_back(indicator == SQL_NULL_DATA ? Cell() : Cell(fixedText(requests[i].cType, value)));
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

Cell fetchedCell(odbc::BlockFetcher& fetcher, std::size_t column, SQLSMALLINT cType) {
    // NULL is asked for first, because a NULL cell has no value to read and must stay distinct
    // from an empty string.
    if (fetcher.isNull(column)) return std::nullopt;
    if (holdsBytes(cType)) return std::string(fetcher.bytes(column));
    if (cType == SQL_C_SBIGINT) {
        const auto value = fetcher.fixed<std::int64_t>(column);
        return fixedText(cType, &value);
    }
    if (cType == SQL_C_DOUBLE) {
        const auto value = fetcher.fixed<double>(column);
        return fixedText(cType, &value);
    }
    const auto value = fetcher.fixed<SQL_TIMESTAMP_STRUCT>(column);
    return fixedText(cType, &value);
}

// Steps through the rows one by one; where one block ends and the next is fetched is hidden inside
// next().
Rows readInBlocks(odbc::BlockFetcher& fetcher, const std::vector<odbc::FetchColumn>& requests) {
    Rows rows;
    while (fetcher.next()) {
        std::vector<Cell> row;
        // From the last column to the first: the order must not matter.
        for (std::size_t i = requests.size(); i-- > 0;)
            row.insert(row.begin(), fetchedCell(fetcher, i, requests[i].cType));
        rows.push_back(std::move(row));
    }
    EXPECT_FALSE(fetcher.next()) << "a finished result stays finished";
    return rows;
}

// The requests stand in the order of the columns, so an index here is also the fetcher's column
// index, one less than ODBC's number.
std::vector<odbc::FetchColumn> requestsOf(SQLHSTMT statement) {
    std::vector<odbc::FetchColumn> requests;
    for (const auto& column : odbc::describeResult(statement)) requests.push_back(requestFor(column));
    return requests;
}

struct BlockCase {
    Server server;
    std::size_t blockRows;
};

class BlockFetcherTest : public ::testing::TestWithParam<BlockCase> {};

TEST_P(BlockFetcherTest, GivesTheValuesOfOneCallPerCell) {
    ODBC_REQUIRE_TABLE(table, GetParam().server, "fetch_fixture");
    fillFixture(table);
    const std::string query =
        "SELECT id, small, big, amount, ratio, day, stamp, name, note, data FROM " + table.name() + " ORDER BY id";
    odbc::StatementHandle reference = table.query(query);
    const auto requests = requestsOf(reference.get());
    const Rows expected = readCellByCell(reference.get(), requests);
    ASSERT_EQ(expected.size(), static_cast<std::size_t>(kRows));
    // Guards the fixture itself: index 999 is row 1000 and column 8 is note, which holds 70,000
    // times x followed by the four digits of 1000.
    ASSERT_EQ(expected[999][8]->size(), 70000u + 4);
    // Row 5, column small: 5 % 5 is 0, the remainder given to that column.
    ASSERT_FALSE(expected[4][1]) << "NULLs are in the fixture";

    // A second execution, as the first cursor has been read to its end. ORDER BY id makes both
    // results line up row by row.
    odbc::StatementHandle statement = table.query(query);
    odbc::BlockFetcher fetcher(statement.get(), requests, odbc::driverFetching(table.connection()),
                               GetParam().blockRows);
    // Long columns go by SQLGetData, which only psqlODBC allows on any row of a block.
    EXPECT_EQ(fetcher.rowsPerBlock(), GetParam().server == Server::Postgres ? GetParam().blockRows : 1u);
    const Rows fetched = readInBlocks(fetcher, requests);
    // Has to stop the test on a mismatch, since the loops index fetched by the row count of
    // expected.
    ASSERT_EQ(fetched.size(), expected.size());
    for (std::size_t row = 0; row < expected.size(); ++row)
        for (std::size_t column = 0; column < requests.size(); ++column)
            ASSERT_EQ(fetched[row][column], expected[row][column]) << "row " << row + 1 << ", column " << column + 1;
}

// Without long columns the MariaDB driver, whose sizes bound its values, is read in blocks
// too; the SQLite driver is not, since a value may be longer than its column claims.
TEST_P(BlockFetcherTest, ShortColumnsAreReadInBlocksWhereTheSizesHold) {
    ODBC_REQUIRE_TABLE(table, GetParam().server, "fetch_short");
    fillFixture(table);
    odbc::StatementHandle statement = table.query("SELECT id, name, day FROM " + table.name() + " ORDER BY id");
    const auto requests = requestsOf(statement.get());
    odbc::BlockFetcher fetcher(statement.get(), requests, odbc::driverFetching(table.connection()),
                               GetParam().blockRows);
    EXPECT_EQ(fetcher.rowsPerBlock(), GetParam().server == Server::Sqlite ? 1u : GetParam().blockRows);
    const Rows fetched = readInBlocks(fetcher, requests);
    ASSERT_EQ(fetched.size(), static_cast<std::size_t>(kRows));
    // Index 6 is row 7, whose name is set; row 6 below has 6 % 5 = 1, the remainder that makes a
    // name NULL.
    EXPECT_EQ(fetched[6][1], "Grüße 7");
    EXPECT_EQ(fetched[5][1], std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(Drivers, BlockFetcherTest,
                         ::testing::Values(BlockCase{Server::Sqlite, 7}, BlockCase{Server::Sqlite, 1000},
                                           BlockCase{Server::Postgres, 7}, BlockCase{Server::Postgres, 1000},
                                           BlockCase{Server::MariaDb, 7}, BlockCase{Server::MariaDb, 1000}),
                         [](const auto& info) {
                             // GoogleTest accepts letters, digits and underscores in these names,
                             // and they must differ; the block size tells apart the two cases of a
                             // server.
                             return tarnwick::testing::serverName(info.param.server) + "_" +
                                    std::to_string(info.param.blockRows);
                         });

// SQLite keeps 5,000 characters in a VARCHAR(5), and psqlODBC reports 255 for a varchar without
// a length: such values are read whole, never cut to the reported size.
TEST(BlockFetcher, AValueLongerThanItsReportedSizeIsReadWhole) {
    for (const auto& [server, type] :
         {std::pair{Server::Sqlite, "VARCHAR(5)"}, std::pair{Server::Postgres, "VARCHAR"}}) {
        auto table = ScratchTable::make(server, "fetch_overlong");
        if (!table) {
            if (tarnwick::testing::inCi()) ADD_FAILURE() << tarnwick::testing::serverName(server) << " is not running";
            // Moves on to the other server instead of skipping the whole test.
            continue;
        }
        table->execute("CREATE TABLE " + table->name() + " (id INTEGER, v " + type + ")");
        // Rows 3, 6 and 9 hold 5000 characters and the others as many as their id. In blocks of 4
        // the long values would stand third, second and first in their blocks.
        for (int id = 1; id <= 9; ++id)
            table->execute("INSERT INTO " + table->name() + " VALUES (" + std::to_string(id) + ", '" +
                           std::string(id % 3 == 0 ? 5000 : id, 'v') + "')");
        odbc::StatementHandle statement = table->query("SELECT id, v FROM " + table->name() + " ORDER BY id");
        odbc::BlockFetcher fetcher(statement.get(), requestsOf(statement.get()),
                                   odbc::driverFetching(table->connection()), 4);
        for (int id = 1; id <= 9; ++id) {
            // Fatal on failure, because bytes() below needs a current row.
            ASSERT_TRUE(fetcher.next());
            EXPECT_EQ(fetcher.bytes(1), std::string(id % 3 == 0 ? 5000 : id, 'v'))
                << tarnwick::testing::serverName(server) << " row " << id;
        }
        EXPECT_FALSE(fetcher.next());
    }
}

}  // namespace
