// Column buffers bound to real drivers: row arrays out, parameter arrays in, binary whole.

#include <gtest/gtest.h>

#include <sql.h>
#include <sqlext.h>

#include <cstring>

#include "column_buffer.h"
#include "connection_table.h"
#include "long_columns_last.h"
#include "vumo/vumo.h"
#include "vumo_test_support.h"

namespace vumo::testing {
namespace {

// Checks, driver by driver, that column buffers carry data between a fetch and an insert without
// loss, that a cut value is noticed, and that a plain SELECT is not rewritten. Each test opens its
// own channel, looks up the DbConnection behind the handle and takes statements from it. The
// driver writes into bound buffers at fetch and reads them at execute, so they have to outlive
// those calls.
class ColumnBindingTest : public ::testing::TestWithParam<DriverCase> {};

// Reads both rows in one fetch and inserts them from the same buffers, as one parameter array
// where the driver can take binary arrays whole and row by row otherwise.
TEST_P(ColumnBindingTest, BinaryValuesSurviveARowArrayCopyWhole) {
    TARNWICK_REQUIRE_SOURCE(source, GetParam().server);
    if (GetParam().server == Server::Postgres)
        GTEST_SKIP() << "bytea is a long type there, copied by the blob transfer";
    OpenChannel channel(connectionStringFor(source));
    const int32_t conn = channel.handle();
    ASSERT_GE(conn, 0) << lastSqlError(-1);
    useFreshResultFolder();
    const std::string from = uniqueTableName("bin_from"), to = uniqueTableName("bin_to");
    const char* type = GetParam().server == Server::Sqlite ? "BLOB" : "VARBINARY(8)";
    for (const std::string& t : {from, to}) {
        // Not asserted, as the drop fails when there is no such table yet.
        executeSql(conn, "DROP TABLE " + t);
        ASSERT_TRUE(executeSql(conn, "CREATE TABLE " + t + " (id INTEGER, data " + type + ")"));
    }
    // The zero bytes, one of them first, would end the value early if any step treated it as text.
    // The second value is shorter, so its length must travel separately.
    ASSERT_TRUE(executeSql(conn, "INSERT INTO " + from + " VALUES (1, X'00FF000041')"));
    ASSERT_TRUE(executeSql(conn, "INSERT INTO " + from + " VALUES (2, X'7F')"));

    DbConnection& connection = *connectionTable().find(conn);
    auto reader = connection.newStatement();
    // More room than the two rows need, so the fetch returns a partly filled array and fetched has
    // to be relied on for the count.
    constexpr int32_t kRows = 4;
    std::vector<SQLUSMALLINT> rowStatus(kRows);
    SQLULEN fetched = 0;
    reader->setRowArrayMode(kRows, rowStatus.data(), &fetched);
    reader->execDirectPlain("SELECT id, data FROM " + from + " ORDER BY id");
    std::vector<ColumnDescription> columns = reader->describeResultColumns();
    // Set before the buffers are made from these descriptions; 8 matches the VARBINARY(8) of the
    // other servers and holds the 5-byte value.
    if (GetParam().server == Server::Sqlite) columns[1].columnSize = 8;  // the driver claims far more
    std::vector<ColumnBuffer> buffers = makeColumnBuffers(kRows, columns, connection.dataTypes());
    reader->bindColumn(1, buffers[0]);
    reader->bindColumn(2, buffers[1]);
    ASSERT_NE(reader->fetch(), SQL_NO_DATA);
    ASSERT_EQ(fetched, 2u);
    // The indicator holds the byte length, here 5 for 00 FF 00 00 41.
    EXPECT_EQ(buffers[1].indicator(0), 5);
    EXPECT_FALSE(buffers[1].truncated(0));

    EXPECT_EQ(connection.bindsBinaryParameterArraysWhole(), GetParam().server != Server::Sqlite);
    auto writer = connection.newStatement();
    std::vector<SQLUSMALLINT> paramStatus(kRows);
    SQLULEN processed = 0;
    // Not const, because SQLPrepare takes a pointer to non-const characters.
    std::string insert = "INSERT INTO " + to + " (id, data) VALUES (?, ?)";
    writer->check(SQLPrepare(writer->handle(), reinterpret_cast<SQLCHAR*>(insert.data()), SQL_NTS), "SQLPrepare");
    std::vector<ColumnDescription> parameters = writer->describeWriteParameters(insert);
    ASSERT_EQ(parameters.size(), 2u);
    // Takes the type the column was read with in place of the described one, so that the bytes are
    // sent as what the buffer holds.
    parameters[1].sqlType = buffers[1].typeTag();
    if (connection.bindsBinaryParameterArraysWhole()) {
        // Sized by the 2 rows fetched, not by the 4 allocated, so the unfilled elements are not
        // inserted.
        writer->setParamArrayMode(static_cast<int32_t>(fetched), paramStatus.data(), &processed);
        writer->bindInputParameter(1, buffers[0], parameters[0]);
        writer->bindInputParameter(2, buffers[1], parameters[1]);
        writer->check(SQLExecute(writer->handle()), "SQLExecute");
    } else {
        for (int32_t row = 0; row < static_cast<int32_t>(fetched); ++row) {
            // Fresh one-row buffers for each row, alive until the execute at the end of the round.
            // Their addresses change, so both parameters are bound again every time.
            std::vector<ColumnBuffer> single;
            for (const ColumnBuffer& buffer : buffers) {
                ColumnBuffer& one = single.emplace_back(1, buffer.width(), buffer.typeTag());
                std::memcpy(one.element(0), buffer.element(row), buffer.elementSize());
                // The copied bytes include whatever lies past the value's end; the indicator tells
                // the driver how many count, 5 for the first row and 1 for the second.
                one.indicator(0) = buffer.indicator(row);
            }
            writer->setParamArrayMode(1, paramStatus.data(), &processed);
            writer->bindInputParameter(1, single[0], parameters[0]);
            writer->bindInputParameter(2, single[1], parameters[1]);
            writer->check(SQLExecute(writer->handle()), "SQLExecute");
        }
    }

    const auto rows = queryValues(conn, "SELECT id, data FROM " + to + " ORDER BY id");
    ASSERT_EQ(rows.size(), 2u);
    // The values come back as hexadecimal text, so every byte is compared, the zeros included.
    EXPECT_EQ(rows[0][1], "00FF000041");
    EXPECT_EQ(rows[1][1], "7F");
    executeSql(conn, "DROP TABLE " + from);
    executeSql(conn, "DROP TABLE " + to);
}

// The text has 24 characters and the buffer is 9 wide. The fetch still delivers a row, so the cut
// can be learned only from truncated().
TEST_P(ColumnBindingTest, ALongValueInAShortBufferIsSeenAsCut) {
    TARNWICK_REQUIRE_SOURCE(source, GetParam().server);
    OpenChannel channel(connectionStringFor(source));
    const int32_t conn = channel.handle();
    ASSERT_GE(conn, 0) << lastSqlError(-1);
    DbConnection& connection = *connectionTable().find(conn);
    auto reader = connection.newStatement();
    reader->execDirectPlain("SELECT 'a text longer than eight'");
    ColumnBuffer buffer(1, 9, 1);
    reader->bindColumn(1, buffer);
    ASSERT_NE(reader->fetch(), SQL_NO_DATA);
    EXPECT_TRUE(buffer.truncated(0));
}

TEST_P(ColumnBindingTest, DriversThatReadInAnyOrderKeepTheirSelect) {
    TARNWICK_REQUIRE_SOURCE(source, GetParam().server);
    OpenChannel channel(connectionStringFor(source));
    ASSERT_GE(channel.handle(), 0) << lastSqlError(-1);
    DbConnection& connection = *connectionTable().find(channel.handle());
    auto statement = connection.newStatement();
    // An empty optional means there is no rewritten text and the caller keeps its own SELECT.
    EXPECT_EQ(moveLongColumnsLast(connection, statement->handle(), "SELECT 1, 2"), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(Drivers, ColumnBindingTest, ::testing::ValuesIn(allDrivers()), driverCaseName);

}  // namespace
}  // namespace vumo::testing
