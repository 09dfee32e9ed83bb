#pragma once
// Reads the rows of an executed statement's result a block at a time: columns are bound as
// column arrays (values and indicators for a block of rows) and one fetch moves a whole
// block. Long columns are read whole with SQLGetData, and so is a value longer than its
// bound room, so that no value is ever cut.
//
// What the driver allows decides the block: where SQLGetData works on any row of a block
// (psqlODBC), long columns are bound too, with a small room, and only the values that do not
// fit are read again. Elsewhere a result that may need SQLGetData is fetched a row at a time,
// its other columns still bound.

#include "odbc/column_array.h"
#include "odbc/driver_info.h"

#include <sql.h>

#include <cstddef>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace odbc {

struct FetchColumn {
    SQLSMALLINT cType = SQL_C_CHAR;
    // The bytes of a value of a fixed C type; for a character or binary value, the room it
    // may need as the driver describes the column (for SQL_C_CHAR the terminator included).
    std::size_t width = 0;
    // No bound on its values (a long type, or a size the driver does not know).
    bool isLong = false;
};

class BlockFetcher {
public:
    static constexpr std::size_t kBlockRows = 1000;
    // The bytes that the bound arrays of one block may take at most; wider rows make smaller blocks.
    static constexpr std::size_t kBlockBytes = 16u << 20;

    // Binds the columns (in result order, from 1) on the executed statement. Raises odbc::Error.
    BlockFetcher(SQLHSTMT statement, std::vector<FetchColumn> columns, const DriverFetching& driver,
                 std::size_t blockRows = kBlockRows);
    // Unbinds and sets the statement's row array back to one row.
    ~BlockFetcher();
    BlockFetcher(const BlockFetcher&) = delete;
    BlockFetcher& operator=(const BlockFetcher&) = delete;

    std::size_t rowsPerBlock() const noexcept { return rowsPerBlock_; }
    std::size_t columnCount() const noexcept { return columns_.size(); }

    // Moves to the next row, fetching the next block when this one is used up; false after the
    // last row. Raises odbc::Error, also for a row of the block that the driver could not read.
    bool next();

    // Values of the current row, by column index from 0. Raises odbc::Error when the driver
    // refuses to read a value, and for a value longer than a bound room that cannot be read again.
    bool isNull(std::size_t column);
    // A value of a fixed C type, as its element holds it.
    template <typename T>
    T fixed(std::size_t column) {
        T value;
        std::memcpy(&value, fixedElement(column), sizeof value);
        return value;
    }
    const void* fixedElement(std::size_t column);
    // A character or binary value whole ("" for NULL); valid until the next row.
    std::string_view bytes(std::size_t column);

    // The driver manager freed the statement (with its connection): nothing is left to unbind.
    void forgetStatement() noexcept { statement_ = SQL_NULL_HSTMT; }

private:
    struct Column {
        FetchColumn request;
        std::optional<ColumnArray> array;  // bound, or (read by SQLGetData) a one-row element
        bool bound = false;
        bool readThisRow = false;          // whole holds the current row's value
        std::optional<std::string> whole;  // a value read with SQLGetData
    };

    void restoreStatement() noexcept;
    void planColumns(const DriverFetching& driver, std::size_t blockRows);
    void bindColumns();
    void readWithGetData(std::size_t column);
    void checkRowStatuses();
    bool needsGetData(const Column& column) const noexcept;

    SQLHSTMT statement_;
    std::vector<Column> columns_;
    std::size_t rowsPerBlock_ = 1;
    bool eagerInOrder_ = false;  // the driver takes SQLGetData only in column order, after every bound column
    bool canReadAgain_ = false;  // a bound value may be read again with SQLGetData
    std::vector<SQLUSMALLINT> statuses_;
    SQLULEN fetched_ = 0;
    std::size_t position_ = 0;
    bool started_ = false;
};

}  // namespace odbc
