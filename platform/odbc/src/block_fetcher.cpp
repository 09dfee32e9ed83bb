/*
 * Hands out a statement's result one row at a time while the driver fills bound arrays with a
 * block of rows per fetch. The constructor plans which columns are bound and how many rows a block
 * holds, then binds them; next() steps inside the block or fetches another one. The accessors read
 * the row at position_ and turn to SQLGetData for a value that is unbound or was cut at its room.
 * The driver writes into this object's members, so the statement is detached from them before they
 * go.
 */
#include "odbc/block_fetcher.h"

#include "odbc/diagnostics.h"
#include "odbc/long_value.h"

#include <sqlext.h>

#include <algorithm>

namespace odbc {
namespace {

// The bound room of a long column's values where longer ones can be read again: most values
// of a text column fit, and only the others cost a second call.
constexpr std::size_t kLongRoom = 1024;

bool holdsBytes(SQLSMALLINT cType) { return cType == SQL_C_CHAR || cType == SQL_C_BINARY; }

// Bytes per row, with room for the terminator of character data: a long SQL_C_CHAR column gets
// 1025, and a short one of width 0 still gets 2.
std::size_t boundWidth(const FetchColumn& column) {
    const std::size_t terminator = column.cType == SQL_C_CHAR ? 1 : 0;
    if (column.isLong) return kLongRoom + terminator;
    return std::max(column.width, terminator + 1);
}

[[noreturn]] void raiseCutValue(std::size_t column) {
    throw Error("SQLFetch", SQL_ERROR,
                {{"01004", 0,
                  "A value of column " + std::to_string(column + 1) +
                      " is longer than the column size the driver reports; it is not read cut short."}});
}

void setStatementPointer(SQLHSTMT statement, SQLINTEGER attribute, SQLPOINTER value) noexcept {
    SQLSetStmtAttr(statement, attribute, value, 0);
}

}  // namespace

BlockFetcher::BlockFetcher(SQLHSTMT statement, std::vector<FetchColumn> columns, const DriverFetching& driver,
                           std::size_t blockRows)
    : statement_(statement) {
    columns_.reserve(columns.size());
    for (const FetchColumn& column : columns)
        columns_.push_back(Column{column, std::nullopt, false, false, std::nullopt});
    // A request for 0 rows counts as 1, since the clamp in planColumns needs an upper bound no
    // lower than 1.
    planColumns(driver, std::max<std::size_t>(blockRows, 1));
    // The destructor does not run for an object whose constructor throws, so columns bound before
    // the failure are unbound here.
    try {
        bindColumns();
    } catch (...) {  // any failure is raised again after this
        restoreStatement();
        throw;
    }
}

BlockFetcher::~BlockFetcher() { restoreStatement(); }

// Results are ignored because this runs in the destructor. Clearing statement_ at the end turns a
// second call into nothing.
void BlockFetcher::restoreStatement() noexcept {
    if (statement_ == SQL_NULL_HSTMT) return;
    SQLFreeStmt(statement_, SQL_UNBIND);
    if (rowsPerBlock_ > 1) {
        setStatementPointer(statement_, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(SQLULEN{1}));
        setStatementPointer(statement_, SQL_ATTR_ROW_STATUS_PTR, nullptr);
        setStatementPointer(statement_, SQL_ATTR_ROWS_FETCHED_PTR, nullptr);
    }
    statement_ = SQL_NULL_HSTMT;
}

void BlockFetcher::planColumns(const DriverFetching& driver, std::size_t blockRows) {
    if (!driver.getDataBesideBound) {
        // SQLGetData only after the bound columns and in order: nothing is bound, every value
        // of a row is read in column order as the row is fetched.
        eagerInOrder_ = true;
        canReadAgain_ = true;
        return;
    }
    bool singleRow = false;
    std::size_t rowBytes = 0;
    for (Column& column : columns_) {
        const FetchColumn& request = column.request;
        if (holdsBytes(request.cType)) {
            // A value that may outgrow its room needs SQLGetData afterwards. Where the driver
            // cannot do that inside a block, the whole result is fetched in single rows and long
            // columns stay unbound.
            const bool mayOverflow = request.isLong || !driver.sizesAreBounds;
            if (mayOverflow && !driver.getDataInBlocks) singleRow = true;
            column.bound = !request.isLong || driver.getDataInBlocks;
        } else {
            column.bound = true;
        }
        if (column.bound) rowBytes += boundWidth(request) + sizeof(SQLLEN);
    }
    // As many rows as fit kBlockBytes, at most blockRows: if 100 fit and 50 are asked for, 50. A
    // row wider than kBlockBytes divides to 0 and is raised to 1.
    if (!singleRow)
        rowsPerBlock_ = std::clamp<std::size_t>(kBlockBytes / std::max<std::size_t>(rowBytes, 1), 1, blockRows);
    // False only for blocks of a driver whose sizes are bounds and that has no SQLGetData in
    // blocks; a cut value there contradicts the reported size and raises an error.
    canReadAgain_ = rowsPerBlock_ == 1 || driver.getDataInBlocks;
}

void BlockFetcher::bindColumns() {
    if (rowsPerBlock_ > 1) {
        statuses_.assign(rowsPerBlock_, SQL_ROW_SUCCESS);
        check(SQLSetStmtAttr(statement_, SQL_ATTR_ROW_BIND_TYPE, reinterpret_cast<SQLPOINTER>(SQL_BIND_BY_COLUMN), 0),
              SQL_HANDLE_STMT, statement_, "SQLSetStmtAttr");
        check(SQLSetStmtAttr(statement_, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(rowsPerBlock_), 0),
              SQL_HANDLE_STMT, statement_, "SQLSetStmtAttr");
        check(SQLSetStmtAttr(statement_, SQL_ATTR_ROW_STATUS_PTR, statuses_.data(), 0), SQL_HANDLE_STMT, statement_,
              "SQLSetStmtAttr");
        check(SQLSetStmtAttr(statement_, SQL_ATTR_ROWS_FETCHED_PTR, &fetched_, 0), SQL_HANDLE_STMT, statement_,
              "SQLSetStmtAttr");
    }
    // Unbound character and binary columns get no array, as their values go into column.whole.
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        Column& column = columns_[i];
        if (column.bound) {
            column.array.emplace(column.request.cType, boundWidth(column.request), rowsPerBlock_);
            column.array->bindAsColumn(statement_, static_cast<SQLUSMALLINT>(i + 1));
        } else if (!holdsBytes(column.request.cType)) {
            column.array.emplace(column.request.cType, column.request.width, 1);  // the target of SQLGetData
        }
    }
}

bool BlockFetcher::next() {
    for (Column& column : columns_) {
        column.readThisRow = false;
        column.whole.reset();
    }
    // With 3 rows fetched, positions 0 and 1 step on; at position 2 the block is used up and the
    // next fetch follows.
    if (started_ && position_ + 1 < fetched_) {
        ++position_;
        return true;
    }
    if (started_ && fetched_ == 0) return false;  // the result has ended
    started_ = true;
    for (Column& column : columns_)
        if (column.bound) column.array->clearIndicators();
    const SQLRETURN rc = rowsPerBlock_ > 1 ? SQLFetchScroll(statement_, SQL_FETCH_NEXT, 0) : SQLFetch(statement_);
    check(rc, SQL_HANDLE_STMT, statement_, rowsPerBlock_ > 1 ? "SQLFetchScroll" : "SQLFetch");
    if (rc == SQL_NO_DATA) {
        // Zero marks the end, so that later calls return false without another fetch.
        fetched_ = 0;
        return false;
    }
    // A single-row fetch has no rows-fetched pointer set, so the count is filled in by hand.
    if (rowsPerBlock_ == 1)
        fetched_ = 1;
    else
        checkRowStatuses();
    position_ = 0;
    if (fetched_ == 0) return false;
    if (eagerInOrder_) {
        for (std::size_t i = 0; i < columns_.size(); ++i) readWithGetData(i);
    }
    return true;
}

// A fetch can succeed as a whole although one of its rows failed. An error in row 40 of 100 is
// raised before row 1 is handed out. Only fetched_ entries are looked at, as the last block may be
// short.
void BlockFetcher::checkRowStatuses() {
    for (std::size_t row = 0; row < fetched_; ++row) {
        if (statuses_[row] != SQL_ROW_ERROR) continue;
        auto records = diagnosticRecords(SQL_HANDLE_STMT, statement_);
        throw Error("SQLFetchScroll", SQL_ERROR, std::move(records));
    }
}

bool BlockFetcher::needsGetData(const Column& column) const noexcept {
    if (!column.bound) return true;
    return column.array->truncated(position_);
}

void BlockFetcher::readWithGetData(std::size_t index) {
    Column& column = columns_[index];
    // A value is read once per row and kept, because a repeated SQLGetData on a column would
    // continue after the part already returned.
    if (column.readThisRow) return;
    if (column.bound && !canReadAgain_) raiseCutValue(index);
    const auto number = static_cast<SQLUSMALLINT>(index + 1);
    if (rowsPerBlock_ > 1) {
        // SQLSetPos counts rows from 1 within the block: position_ 4 is row 5.
        check(SQLSetPos(statement_, static_cast<SQLSETPOSIROW>(position_ + 1), SQL_POSITION, SQL_LOCK_NO_CHANGE),
              SQL_HANDLE_STMT, statement_, "SQLSetPos");
    }
    if (holdsBytes(column.request.cType)) {
        column.whole = readWhole(statement_, number, column.request.cType);
    } else {
        ColumnArray& target = *column.array;
        check(SQLGetData(statement_, number, target.cType(), target.element(0), static_cast<SQLLEN>(target.width()),
                         &target.indicator(0)),
              SQL_HANDLE_STMT, statement_, "SQLGetData");
    }
    column.readThisRow = true;
}

// For C types of fixed size. Such a column is unbound only in eager mode, where next() has already
// read it into element 0.
const void* BlockFetcher::fixedElement(std::size_t index) {
    const Column& column = columns_[index];
    return column.array->element(column.bound ? position_ : 0);
}

// For an unbound or cut value this reads the whole value, which bytes() then reuses.
bool BlockFetcher::isNull(std::size_t index) {
    Column& column = columns_[index];
    if (!column.readThisRow && needsGetData(column)) readWithGetData(index);
    if (!column.readThisRow) return column.array->isNull(position_);
    if (holdsBytes(column.request.cType)) return !column.whole;
    return column.array->isNull(0);
}

// NULL gives a view without a data pointer, unlike an empty value. The view holds until the next
// call of next().
std::string_view BlockFetcher::bytes(std::size_t index) {
    Column& column = columns_[index];
    if (!column.readThisRow && needsGetData(column)) readWithGetData(index);
    if (column.readThisRow) return column.whole ? std::string_view(*column.whole) : std::string_view();
    if (column.array->isNull(position_)) return {};
    return column.array->bytes(position_);
}

}  // namespace odbc
