/*
 * Runs prepared statements and walks through what they return. executeStatement readies the
 * parameter arrays and hands over to executePrepared, which turns the driver's answer into a row
 * count or an error code. nextResult is called once per result: where rows can be read in blocks
 * it writes a schema file and leaves a ResultRow on the statement, from which nextRecord takes the
 * rows. The statement's result counter decides whether nextResult takes the result already there
 * or asks the driver for another. failedRows looks back at the row statuses of an array execution.
 */
#include "statement_results.h"

#include <sqlext.h>

#include <algorithm>

#include "catalogue_statement.h"
#include "db_connection.h"
#include "odbc/sql_types.h"
#include "schema_file.h"
#include "settings.h"
#include "text_copy.h"
#include "vumo_error.h"

namespace vumo {
namespace {

// The driver's result of an execution as the exports report it.
int32_t executionResult(QueryObject& statement, SQLRETURN rc) {
    // SQL_ERROR and SQL_INVALID_HANDLE are negative; SQL_NO_DATA is positive and gets its own
    // code.
    if (rc < 0) return codeValue(ErrorCode::SqlError);
    if (rc == SQL_NO_DATA) return codeValue(ErrorCode::NoData);
    SQLLEN rows = 0;
    try {
        statement.check(SQLRowCount(statement.handle(), &rows), "SQLRowCount");
    } catch (const VumoError&) {
        return codeValue(ErrorCode::SqlError);
    }
    // A driver that knows no count, as for many queries, gives -1: it becomes 0, since callers
    // would read a negative number as an error code.
    return rows < 0 ? 0 : static_cast<int32_t>(std::min<SQLLEN>(rows, INT32_MAX));
}

// How the fetcher reads each column of the result: in the C type of its buffer's tag, with
// the buffer's width as the room of a character or binary value.
std::vector<odbc::FetchColumn> fetchColumnsOf(const std::vector<ColumnBuffer>& buffers) {
    std::vector<odbc::FetchColumn> columns;
    for (const ColumnBuffer& buffer : buffers) columns.push_back({buffer.cType(), buffer.elementSize(), false});
    return columns;
}

}  // namespace

int32_t executeStatement(QueryObject& statement, int32_t rows) {
    // -1 stands for the whole parameter array, so 0 and -2 are refused. Without parameters the
    // number is checked but not used.
    if (rows <= 0 && rows != -1) return codeValue(ErrorCode::InvalidArraySize);
    if (ParameterSet* parameters = statement.parameters()) {
        if (!parameters->complete()) return codeValue(ErrorCode::BindingIncomplete);
        if (rows > parameters->arraySize()) return codeValue(ErrorCode::ArrayEnlarged);
        if (rows == -1) rows = parameters->arraySize();
        // The attribute is an integer passed in the pointer argument itself, not an address.
        statement.check(SQLSetStmtAttr(statement.handle(), SQL_ATTR_PARAMSET_SIZE,
                                       reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(rows)), 0),
                        "SQLSetStmtAttr");
        // Both calls need the final number of rows, so they follow the replacement of -1: for an
        // array of 50 they get 50.
        parameters->copyCallerLengths(rows);
        parameters->beginExecution(rows);
    }
    statement.restartResults();
    const int32_t result = executePrepared(statement);
    if (ParameterSet* parameters = statement.parameters()) parameters->settleStatuses();
    return result;
}

int32_t executePrepared(QueryObject& statement) {
    if (statement.parameters() && !statement.parameters()->complete()) return codeValue(ErrorCode::BindingIncomplete);
    // A result still open from the last execution is closed first.
    statement.setResult(nullptr);
    // SQL_CLOSE drops the cursor but keeps the prepared statement and its bindings, so it can be
    // executed again. Having no open cursor is no error here.
    SQLFreeStmt(statement.handle(), SQL_CLOSE);
    if (!statement.pseudoStatement().empty()) return executionResult(statement, runCatalogueFunction(statement));
    const SQLRETURN rc = statement.committedOnOracle("SQLExecute", [&] { return SQLExecute(statement.handle()); });
    return executionResult(statement, rc);
}

int32_t nextResult(QueryObject& statement, int32_t conn, int32_t stmt, char* path, int32_t* rows) {
    // The name takes the counter plus one before the result is counted, so a name too long raises
    // without using up a number: with two results counted, the name carries 3.
    const std::string name =
        resultSchemaFileName(settingValue(SettingName::TempDir), conn, stmt, statement.resultCounter() + 1);
    if (name.size() >= kResultPathSize) {
        copyBounded(path, "", 1);
        raiseError(ErrorCode::CannotCreateFile, name);
    }
    // copyBounded pads up to the size it is given, so the size is just the name and its NUL.
    copyBounded(path, name, static_cast<int64_t>(name.size()) + 1);
    statement.countResult();
    statement.setResult(nullptr);
    DbConnection& connection = statement.owner();
    // The first result is current right after the execution; SQLMoreResults would skip it.
    if (statement.resultCounter() > 1) {
        if (!connection.supportsMultipleResults()) return 0;
        if (statement.check(SQLMoreResults(statement.handle()), "SQLMoreResults") == SQL_NO_DATA) return 0;
    }
    SQLSMALLINT columnCount = 0;
    statement.check(SQLNumResultCols(statement.handle(), &columnCount), "SQLNumResultCols");
    // No columns means a row count instead of rows. An unknown count stays -1 here, unlike in
    // executionResult.
    if (columnCount == 0) {
        SQLLEN count = -1;
        statement.check(SQLRowCount(statement.handle(), &count), "SQLRowCount");
        if (rows) *rows = static_cast<int32_t>(std::clamp<SQLLEN>(count, -1, INT32_MAX));
        copyBounded(path, "", 1);
        return 1;
    }
    std::vector<ColumnDescription> columns = statement.describeResultColumns();
    if (columns.empty()) return codeValue(ErrorCode::SqlError);
    if (hasLongColumn(columns)) {
        // This fetch finds out whether there is a row and leaves the cursor on it. No ResultRow is
        // set, so the next nextRecord moves on to the second row.
        if (statement.check(SQLFetch(statement.handle()), "SQLFetch") != SQL_NO_DATA) return 11;
        createXmlFile(name, columns);
        return 10;
    }
    createXmlFile(name, columns);
    std::vector<ColumnBuffer> buffers;
    try {
        // Buffers of one row serve only to settle each column's tag, C type and width; they are
        // gone at the return.
        buffers = makeColumnBuffers(1, columns, connection.dataTypes());
    } catch (const VumoError&) {
        return 0;
    }
    auto row = std::make_unique<ResultRow>();
    for (const ColumnBuffer& buffer : buffers) row->tags.push_back(buffer.typeTag());
    const std::vector<odbc::FetchColumn> fetchColumns = fetchColumnsOf(buffers);
    row->rows = statement.guarded(
        [&] { return std::make_unique<odbc::BlockFetcher>(statement.handle(), fetchColumns, connection.fetching()); });
    statement.setResult(std::move(row));
    return 1;
}

int32_t nextRecord(QueryObject& statement) {
    if (ResultRow* row = statement.result()) return statement.guarded([&] { return row->rows->next(); }) ? 1 : 0;
    return statement.check(SQLFetch(statement.handle()), "SQLFetch") == SQL_NO_DATA ? 0 : 1;
}

int32_t failedRows(QueryObject& statement, int16_t* indexes, int32_t capacity) {
    ParameterSet* parameters = statement.parameters();
    if (parameters == nullptr || !parameters->anyBound()) raiseError(ErrorCode::Internal);
    const int32_t rows = parameters->rowsToInspect();
    int32_t failed = 0;
    for (int32_t row = 0; row < rows; ++row) {
        const SQLUSMALLINT status = parameters->status(row);
        // A driver that handles the array as one unit cannot tell the rows apart and reports
        // SQL_PARAM_DIAG_UNAVAILABLE, which does not count as a failure.
        if (status == SQL_PARAM_SUCCESS || status == SQL_PARAM_SUCCESS_WITH_INFO ||
            status == SQL_PARAM_DIAG_UNAVAILABLE)
            continue;
        // Counting goes on past the capacity: with 5 failed rows and room for 3, three indexes
        // (from 0) are written and 5 is returned.
        if (indexes && failed < capacity) indexes[failed] = static_cast<int16_t>(row);
        ++failed;
    }
    return failed;
}

}  // namespace vumo
