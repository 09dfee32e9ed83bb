// Exports of statements: prepare, bind parameter arrays, execute, and read results.

#include "connection_guard.h"
#include "field_values.h"
#include "prepared_statements.h"
#include "query_description.h"
#include "statement_results.h"
#include "text_copy.h"
#include "vumo/vumo.h"

using namespace vumo;

namespace {

// The frame of exports on one statement: a bad channel or command handle gives -1.
template <typename Work>
int32_t guardStatementExport(int32_t conn, int32_t stmt, Work&& work) noexcept {
    // Looks up the connection first and then the statement on it, so a statement handle only
    // counts together with its own connection. Work runs only when both are found and may use the
    // reference without a check.
    return guardConnectionExport(conn, [&](DbConnection& connection) {
        QueryObject* statement = connection.findStatement(stmt);
        if (statement == nullptr) return codeValue(ErrorCode::InvalidHandle);
        return work(*statement);
    });
}

}  // namespace

extern "C" {

// This is the reader's half of the choice in TransferData: arrays are used only when this holds
// for the source and IsFastWriteOk holds for the destination.
int32_t IsFastReadOk(int32_t conn) {
    return guardConnectionExport(conn, [](DbConnection& connection) { return connection.canFetchRowArrays() ? 1 : 0; });
}

int32_t IsFastWriteOk(int32_t conn) {
    return guardConnectionExport(conn,
                                 [](DbConnection& connection) { return connection.canBindParameterArrays() ? 1 : 0; });
}

int32_t MakeSQL(int32_t conn, const char* statement) {
    return guardConnectionExport(conn, [&](DbConnection& connection) {
        // A null text is reported with the code of a bad handle here, while ExecuteDirect reports
        // it as SqlError.
        if (statement == nullptr) return codeValue(ErrorCode::InvalidHandle);
        return prepareStatement(connection, statement);
    });
}

// Passes the statement's number on instead of looking it up here, so a bad stmt is for
// bindParameterArray to report. The arrays go on as the caller's own pointers.
int32_t BindParamArray(int32_t conn, int32_t stmt, int32_t parameter, const char* typeWord, void* values,
                       int32_t* lengths, int32_t arraySize, int32_t elementLength) {
    return guardConnectionExport(conn, [&](DbConnection& connection) {
        return bindParameterArray(
            connection, stmt,
            ParameterArray{parameter, textOrEmpty(typeWord), values, lengths, arraySize, elementLength});
    });
}

int32_t Execute(int32_t conn, int32_t stmt, int32_t rows) {
    return guardStatementExport(conn, stmt, [&](QueryObject& statement) { return executeStatement(statement, rows); });
}

int32_t ExecuteDirect(int32_t conn, const char* statement) {
    return guardConnectionExport(conn, [&](DbConnection& connection) {
        if (statement == nullptr) return codeValue(ErrorCode::SqlError);
        return executeOnce(connection, statement);
    });
}

int32_t FreeSQL(int32_t conn, int32_t stmt) {
    return guardConnectionExport(conn, [&](DbConnection& connection) { return connection.freeStatement(stmt); });
}

// Does its own lookup instead of using guardStatementExport, because a bad stmt gives Internal
// here and not InvalidHandle.
int32_t GetActionStatus(int32_t conn, int32_t stmt, int16_t* indexes, int32_t* capacity) {
    return guardConnectionExport(conn, [&](DbConnection& connection) {
        QueryObject* statement = connection.findStatement(stmt);
        if (statement == nullptr) return codeValue(ErrorCode::Internal);
        // A null capacity counts as no room. The number goes on by value, so the caller's capacity
        // is not updated.
        return failedRows(*statement, indexes, capacity ? *capacity : 0);
    });
}

// Gives the number of result columns, so any positive value means yes; a statement without a
// result set, such as an update, gives 0.
int32_t HasResult(int32_t conn, int32_t stmt) {
    return guardStatementExport(conn, stmt, [](QueryObject& statement) {
        SQLSMALLINT columns = 0;
        statement.check(SQLNumResultCols(statement.handle(), &columns), "SQLNumResultCols");
        return static_cast<int32_t>(columns);
    });
}

int32_t NextResult(int32_t conn, int32_t stmt, char* path, int32_t* rows) {
    return guardStatementExport(conn, stmt,
                                [&](QueryObject& statement) { return nextResult(statement, conn, stmt, path, rows); });
}

int32_t NextRecord(int32_t conn, int32_t stmt) {
    return guardStatementExport(conn, stmt, [](QueryObject& statement) { return nextRecord(statement); });
}

int32_t GetFieldByIndex(int32_t conn, int32_t stmt, int32_t column, char* buffer, int32_t size) {
    return guardStatementExport(conn, stmt, [&](QueryObject& statement) {
        // Kept from value to value, so that reading a row allocates nothing.
        thread_local std::string text;
        int32_t found = 0;
        try {
            // The text is read in full before the buffer is touched, so its length can be compared
            // with the buffer's size first.
            found = fieldText(statement, column, text);
        } catch (...) {  // any failure is raised again after this
            // Without this the caller would still find the previous value in its buffer and could
            // take it for this one.
            copyBounded(buffer, "", size);
            throw;
        }
        // A value is never cut: one that the buffer cannot hold whole is refused, with a text
        // that says so.
        const bool fits = buffer != nullptr && static_cast<int64_t>(text.size()) < static_cast<int64_t>(size);
        // An empty value skips the refusal, so it gives found even when the buffer is null.
        if (!text.empty() && !fits) {
            copyBounded(buffer, "", size);
            // Stored on the statement, where GetLastErrorMsg finds it for this conn and stmt when
            // it is asked about SqlError.
            statement.setErrorText("The value of column " + std::to_string(column) + " takes " +
                                   std::to_string(text.size() + 1) + " bytes; the buffer of " + std::to_string(size) +
                                   " bytes cannot hold it whole.");
            return codeValue(ErrorCode::SqlError);
        }
        // The value and zeros up to the buffer's size.
        copyBounded(buffer, text, size);
        return found;
    });
}

int32_t GetDoubleFieldByIndex(int32_t conn, int32_t stmt, int32_t column, double* value) {
    return guardStatementExport(conn, stmt, [&](QueryObject& statement) {
        // Starts from the caller's number, so a field that leaves number unset also leaves the
        // caller's value as it was. A thrown failure skips the write below.
        double number = value ? *value : 0.0;
        const int32_t found = fieldNumber(statement, column, number);
        if (value) *value = number;
        return found;
    });
}

// Only a bad connection handle gives an error code. A null statement, a list that could not be
// made and a thrown failure all end as 0.
int32_t GetColumnType(int32_t conn, const char* statement, char* buffer, int32_t size) {
    DbConnection* connection = connectionTable().find(conn);
    if (connection == nullptr) return codeValue(ErrorCode::InvalidHandle);
    const int32_t listed = guardExport(
        [&] { return statement != nullptr && columnTypeList(*connection, statement, buffer, size) ? 1 : 0; });
    return listed == 1 ? 1 : 0;
}

}  // extern "C"
