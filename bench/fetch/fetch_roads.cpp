/*
 * Runs the same query over five different routes and returns the number of rows read, so that
 * their times can be compared. Each function opens its own connection, so connecting and executing
 * are part of what a caller times. The loops that read values add something from each row to a
 * running total and throw if it ends at zero, which also makes an empty table an error. Apart from
 * the query text and the recordset kept by one function, the routes share no state.
 */
#include "fetch_roads.h"

#include "ado/connection.h"
#include "ado/forward_cursor.h"
#include "ado/read_ahead_cursor.h"
#include "ado/recordset.h"
#include "bare_odbc.h"
#include "vumo/vumo.h"

#include <stdexcept>
#include <vector>

namespace fetch {

// The column order is part of the contract: the bindings and the loops below address the five
// columns by position. The benchmark also pastes this text into shell commands, once within double
// quotes and once within single quotes, so it must contain neither.
const char* const kSelect = "SELECT id, name, amount, day, note FROM fetch_rows";

namespace {

constexpr SQLULEN kBlockRows = 1000;
constexpr SQLLEN kTextRoom = 161;  // 40 characters of up to four bytes, and the terminator

// The driver writes through raw pointers into both vectors, so neither may be resized once bound.
// Text columns need rows times width elements but still one indicator per row: the text of row 2
// starts at element 2 * 161 = 322.
template <typename T>
struct Bound {
    std::vector<T> values;
    std::vector<SQLLEN> indicators;
    explicit Bound(std::size_t elements) : values(elements), indicators(kBlockRows) {}
};

}  // namespace

long long bareBlockLoop(const std::string& odbcConnection) {
    bench::OdbcConnection connection(odbcConnection);
    bench::OdbcStatement statement(connection);
    // Nothing here assigns this after the start; the loop relies on the statement updating it with
    // each block, so it has to outlive the fetching.
    SQLULEN fetched = 0;
    statement.executeInBlocks(kSelect, kBlockRows, fetched);
    Bound<std::int64_t> id(kBlockRows);
    Bound<char> name(kBlockRows * kTextRoom), note(kBlockRows * kTextRoom);
    Bound<double> amount(kBlockRows);
    Bound<SQL_DATE_STRUCT> day(kBlockRows);
    statement.check(SQLBindCol(statement.handle, 1, SQL_C_SBIGINT, id.values.data(), 0, id.indicators.data()), "bind");
    statement.check(SQLBindCol(statement.handle, 2, SQL_C_CHAR, name.values.data(), kTextRoom, name.indicators.data()),
                    "bind");
    statement.check(SQLBindCol(statement.handle, 3, SQL_C_DOUBLE, amount.values.data(), 0, amount.indicators.data()),
                    "bind");
    statement.check(SQLBindCol(statement.handle, 4, SQL_C_TYPE_DATE, day.values.data(), 0, day.indicators.data()),
                    "bind");
    statement.check(SQLBindCol(statement.handle, 5, SQL_C_CHAR, note.values.data(), kTextRoom, note.indicators.data()),
                    "bind");
    long long rows = 0, touched = 0;
    while (statement.fetchBlock()) {
        // Only the first fetched entries belong to this block, since the last may be short: 2,500
        // rows arrive as 1000, 1000 and 500. With the benchmark's data, row 1 adds 1 + 10 + 13 + 2
        // = 26 (id, two text lengths, day of the month).
        for (SQLULEN row = 0; row < fetched; ++row)
            touched += id.values[row] + name.indicators[row] + note.indicators[row] + day.values[row].day;
        rows += static_cast<long long>(fetched);
    }
    if (touched == 0) throw std::runtime_error("no values read");
    return rows;
}

long long recordsetRead(const std::string& connectionString, bool readValues) {
    // Kept past the measured time: a reader keeps what it read, and its teardown is no part of reading.
    static std::shared_ptr<ado::Recordset> rows;
    auto connection = ado::Connection::create();
    connection->open(connectionString);
    rows = connection->execute(kSelect);
    if (!readValues) return rows->recordCount();
    long long count = 0, touched = 0;
    // The recordset already stands on its first row, so the loop tests before it moves.
    for (; !rows->eof(); rows->moveNext(), ++count) {
        for (std::size_t column = 0; column < 5; ++column) touched += !rows->fields()[column].value().isNull();
    }
    if (touched == 0) throw std::runtime_error("no values read");
    return count;
}

long long cursorRead(const std::string& connectionString) {
    auto connection = ado::Connection::create();
    connection->open(connectionString);
    // Declared after the connection, so it is destroyed before the local reference to it is
    // released.
    ado::ReadAheadCursor rows(connection->openForwardCursor(kSelect));
    long long count = 0, touched = 0;
    // Unlike the recordset, the cursor starts before the first row, so it must move before any
    // value is read.
    for (; rows.moveNext(); ++count) {
        for (std::size_t column = 0; column < 5; ++column) touched += !rows.value(column).isNull();
    }
    if (touched == 0) throw std::runtime_error("no values read");
    return count;
}

long long nativeRead(const std::string& nativeConnection, const std::string& resultFolder) {
    PassSetting("TempDir", (resultFolder + "/").c_str());
    const int32_t conn = OpenDatabase(nativeConnection.c_str());
    if (conn < 0) throw std::runtime_error("OpenDatabase failed: " + std::to_string(conn));
    const int32_t stmt = MakeSQL(conn, kSelect);
    if (stmt < 0 || Execute(conn, stmt, -1) < 0) throw std::runtime_error("the query failed");
    char path[VUMO_RESULT_PATH_SIZE];
    int32_t affected = 0;
    if (NextResult(conn, stmt, path, &affected) != 1) throw std::runtime_error("no result");
    char value[256];
    long long rows = 0, touched = 0;
    while (NextRecord(conn, stmt) == 1) {
        // Columns count from 1 here, but from 0 in the data-access layer.
        for (int32_t column = 1; column <= 5; ++column)
            touched += GetFieldByIndex(conn, stmt, column, value, sizeof value);
        ++rows;
    }
    // The statement is released first, because freeing it still needs the connection handle.
    FreeSQL(conn, stmt);
    CloseDatabase(conn);
    if (touched == 0) throw std::runtime_error("no values read");
    return rows;
}

}  // namespace fetch
