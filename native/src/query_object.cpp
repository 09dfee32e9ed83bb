/*
 * Wraps one ODBC statement handle: preparing, running, describing, binding and fetching. The ODBC
 * calls pass through check or guarded, which hand failures to the owning connection, so most
 * methods raise; execDirectCommitted and committedOnOracle turn a VumoError from the work into a
 * return code instead. Array modes are set before rows are fetched or parameter sets executed, and
 * the driver keeps the addresses given to it, so buffers, status arrays and counters must outlive
 * their use.
 */
#include "query_object.h"

#include <sqlext.h>

#include "db_connection.h"
#include "odbc/result_columns.h"
#include "sql_clauses.h"
#include "vumo_error.h"

namespace vumo {

QueryObject::QueryObject(DbConnection& owner, odbc::StatementHandle handle)
    : owner_(owner), handle_(std::move(handle)) {}

SQLRETURN QueryObject::check(SQLRETURN rc, const char* call) {
    // Cleared on every check, so that after a success no message of an earlier failure remains.
    errorText_.clear();
    return owner_.check(rc, call, handle(), &errorText_);
}

void QueryObject::setErrorText(const std::string& text) {
    errorText_ = text;
    owner_.setErrorText(text);
}

std::vector<ColumnDescription> QueryObject::describeResultColumns() {
    const std::vector<odbc::ResultColumn> described = guarded([&] { return odbc::describeResult(handle()); });
    std::vector<ColumnDescription> columns;
    for (const odbc::ResultColumn& column : described) {
        // An unsigned whole number is read as the next wider signed type, in which its largest
        // values fit; an unsigned BIGINT (up to 20 digits) as a decimal.
        SQLSMALLINT type = column.sqlType;
        auto size = static_cast<uint32_t>(column.size);
        SQLSMALLINT digits = column.digits;
        // The branches exclude each other, so a column is widened by one step only; separate tests
        // would carry an unsigned TINYINT on up to DECIMAL. An unsigned INTEGER can hold
        // 4294967295, which SQL_INTEGER cannot but SQL_BIGINT can. These three keep the size and
        // digits the driver reported.
        if (column.isUnsigned && type == SQL_TINYINT) {
            type = SQL_SMALLINT;
        } else if (column.isUnsigned && type == SQL_SMALLINT) {
            type = SQL_INTEGER;
        } else if (column.isUnsigned && type == SQL_INTEGER) {
            type = SQL_BIGINT;
        } else if (column.isUnsigned && type == SQL_BIGINT) {
            type = SQL_DECIMAL;
            size = 20;
            digits = 0;
        }
        columns.push_back(ColumnDescription{column.name, type, size, digits, column.nullable});
    }
    return columns;
}

size_t QueryObject::resultColumnCount() {
    SQLSMALLINT count = 0;
    check(SQLNumResultCols(handle(), &count), "SQLNumResultCols");
    // A statement that returns no rows, such as an UPDATE, has a count of 0.
    return count > 0 ? static_cast<size_t>(count) : 0;
}

// The statement must have been prepared. ODBC numbers parameters from 1, and the descriptions
// carry no name.
std::vector<ColumnDescription> QueryObject::describeParameters() {
    SQLSMALLINT count = 0;
    check(SQLNumParams(handle(), &count), "SQLNumParams");
    std::vector<ColumnDescription> parameters;
    for (SQLUSMALLINT i = 1; i <= count; ++i) {
        SQLSMALLINT type = 0, digits = 0, nullable = 0;
        SQLULEN size = 0;
        check(SQLDescribeParam(handle(), i, &type, &size, &digits, &nullable), "SQLDescribeParam");
        parameters.push_back(ColumnDescription{{}, type, static_cast<uint32_t>(size), digits, nullable});
    }
    return parameters;
}

void QueryObject::prepare(const std::string& text) {
    // ODBC takes a pointer to non-const text, hence the copy.
    std::string copy = text;
    check(SQLPrepare(handle(), reinterpret_cast<SQLCHAR*>(copy.data()), SQL_NTS), "SQLPrepare");
}

SQLRETURN QueryObject::execDirectCommitted(const std::string& text) {
    // Results are counted anew for each text that is run.
    restartResults();
    std::string statement = text;
    return committedOnOracle("SQLExecDirect", [&] {
        return SQLExecDirect(handle(), reinterpret_cast<SQLCHAR*>(statement.data()), SQL_NTS);
    });
}

SQLRETURN QueryObject::committedOnOracle(const char* call, const std::function<SQLRETURN()>& work) {
    const bool wrap = owner_.isOracleDriver() && owner_.autocommit();
    // Done before the try block, so a failure to switch autocommit off is raised to the caller and
    // not returned as a code.
    if (wrap) owner_.setAutocommit(false);
    try {
        // A failed execution is rolled back below, never committed.
        const SQLRETURN rc = check(work(), call);
        // A failed commit raises inside the try block too, so it is rolled back and returned as a
        // code like a failed execution.
        if (wrap) owner_.finishTransaction(SQL_COMMIT);
        return rc;
    } catch (const VumoError& error) {
        if (wrap) owner_.abandonTransaction();
        // The code is negative, such as -5, so callers recognise a failure by a result below 0.
        return static_cast<SQLRETURN>(error.code());
    }
}

SQLRETURN QueryObject::execDirectPlain(const std::string& text) {
    restartResults();
    std::string statement = text;
    // Unlike execDirectCommitted, this leaves autocommit alone and lets the exception through, so
    // a caller's own transaction stays in the caller's hands.
    return check(SQLExecDirect(handle(), reinterpret_cast<SQLCHAR*>(statement.data()), SQL_NTS), "SQLExecDirect");
}

std::vector<ColumnDescription> QueryObject::describeWriteParameters(const std::string& text) {
    const std::optional<std::string> describeQuery = describeQueryForWrite(text);
    // The fallback asks the driver about this statement, so the text must already be prepared on
    // it.
    if (!describeQuery) return describeParameters();
    std::unique_ptr<QueryObject> scratch = owner_.newStatement();
    std::string query = *describeQuery;
    // The describing query is prepared on a scratch statement and not executed, which leaves this
    // statement's own prepared text and bindings untouched.
    scratch->check(SQLPrepare(scratch->handle(), reinterpret_cast<SQLCHAR*>(query.data()), SQL_NTS), "SQLPrepare");
    return scratch->describeResultColumns();
}

// The driver writes to statuses and fetched at every fetch, so both must stay in place while rows
// are read, and statuses needs one entry per row of the set.
void QueryObject::setRowArrayMode(int32_t rows, SQLUSMALLINT* statuses, SQLULEN* fetched) {
    check(SQLSetStmtAttr(handle(), SQL_ATTR_ROW_BIND_TYPE, reinterpret_cast<SQLPOINTER>(SQL_BIND_BY_COLUMN), 0),
          "SQLSetStmtAttr");
    check(
        SQLSetStmtAttr(handle(), SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(rows)), 0),
        "SQLSetStmtAttr");
    check(SQLSetStmtAttr(handle(), SQL_ATTR_ROW_STATUS_PTR, statuses, 0), "SQLSetStmtAttr");
    check(SQLSetStmtAttr(handle(), SQL_ATTR_ROWS_FETCHED_PTR, fetched, 0), "SQLSetStmtAttr");
    // Set only once the driver has accepted every attribute; fetch chooses its ODBC call by it.
    arrayMode_ = ArrayMode::RowArrays;
}

SQLRETURN QueryObject::fetch() {
    if (arrayMode_ == ArrayMode::RowArrays) return check(SQLFetchScroll(handle(), SQL_FETCH_NEXT, 0), "SQLFetchScroll");
    return check(SQLFetch(handle()), "SQLFetch");
}

// Only addresses are bound here; the values arrive with each fetch, so the buffer must not be
// moved or reallocated before the last one.
void QueryObject::bindColumn(SQLUSMALLINT column, ColumnBuffer& buffer) {
    check(SQLBindCol(handle(), column, buffer.cType(), buffer.values(), buffer.bufferLength(), buffer.indicators()),
          "SQLBindCol");
}

// Value and indicator addresses move together, so a row keeps its own length or null mark: fromRow
// 2 starts at the third row of the buffer. Later rows of a parameter array follow from there.
void QueryObject::bindInputParameter(SQLUSMALLINT number, ColumnBuffer& buffer, const ColumnDescription& parameter,
                                     int32_t fromRow) {
    const SQLSMALLINT cType = buffer.cType();
    check(SQLBindParameter(handle(), number, SQL_PARAM_INPUT, cType, parameter.sqlType, parameter.columnSize,
                           parameter.decimalDigits, buffer.element(fromRow),
                           buffer.isText() ? buffer.bufferLength() : 0, &buffer.indicator(fromRow)),
          "SQLBindParameter");
}

// Each execution reads size rows from every bound parameter, so the bound buffers must hold at
// least that many. The driver fills statuses, one entry per row, and processed while executing.
void QueryObject::setParamArrayMode(int32_t size, SQLUSMALLINT* statuses, SQLULEN* processed) {
    check(SQLSetStmtAttr(handle(), SQL_ATTR_PARAM_BIND_TYPE, reinterpret_cast<SQLPOINTER>(SQL_PARAM_BIND_BY_COLUMN), 0),
          "SQLSetStmtAttr");
    check(SQLSetStmtAttr(handle(), SQL_ATTR_PARAMSET_SIZE, reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(size)), 0),
          "SQLSetStmtAttr");
    check(SQLSetStmtAttr(handle(), SQL_ATTR_PARAM_STATUS_PTR, statuses, 0), "SQLSetStmtAttr");
    check(SQLSetStmtAttr(handle(), SQL_ATTR_PARAMS_PROCESSED_PTR, processed, 0), "SQLSetStmtAttr");
    // The statement remembers one mode at a time, so from here on fetch goes through SQLFetch.
    arrayMode_ = ArrayMode::ParameterArrays;
}

}  // namespace vumo
