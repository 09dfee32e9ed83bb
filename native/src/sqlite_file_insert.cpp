/*
 * Writes blocks of column buffers into a SQLite file with one prepared statement that is reused
 * for every row. The constructor opens the file, compiles the statement and checks that it writes
 * and has one marker per column; write then binds, steps and resets it row by row. Transactions
 * are neither begun nor ended here, so whether rows before a failing one stay depends on the
 * caller.
 */
#include "sqlite_file_insert.h"

#include <cstring>

#include "column_buffer.h"
#include "odbc/sql_types.h"

namespace vumo {
namespace {

// Copies the bytes out instead of casting the pointer, as an element in the buffer need not be
// aligned for T.
template <typename T>
T elementAs(const ColumnBuffer& buffer, int32_t row) {
    T value;
    std::memcpy(&value, buffer.element(row), sizeof value);
    return value;
}

}  // namespace

SqliteFileInsert::SqliteFileInsert(const SqliteFileLocation& location, const std::string& writeStatement,
                                   std::vector<ColumnDescription> parameters)
    : file_(location), insert_(file_.prepare(writeStatement)), parameters_(std::move(parameters)) {
    // SQLite can fall back to a read-only connection when the file is write-protected, so a
    // successful open does not prove that writing is possible.
    if (sqlite3_db_readonly(file_.handle(), "main") == 1)
        throw SqliteFailure{"The file cannot be written.", SQLITE_READONLY};
    if (sqlite3_bind_parameter_count(insert_.get()) != static_cast<int>(parameters_.size()) ||
        sqlite3_stmt_readonly(insert_.get()))
        throw SqliteFailure{"The statement does not take one value per column.", SQLITE_ERROR};
}

// Markers count from 1, rows from 0. For binary and character data the indicator is the length in
// bytes.
int SqliteFileInsert::bindValue(int marker, const ColumnBuffer& buffer, int32_t row) {
    sqlite3_stmt* statement = insert_.get();
    const SQLLEN indicator = buffer.indicator(row);
    if (indicator == SQL_NULL_DATA) return sqlite3_bind_null(statement, marker);
    const auto* bytes = static_cast<const char*>(buffer.element(row));
    switch (buffer.cType()) {
    // SQLITE_STATIC makes no copy: the buffer must stay unchanged until the row has been stepped.
    case SQL_C_BINARY: return sqlite3_bind_blob(statement, marker, bytes, static_cast<int>(indicator), SQLITE_STATIC);
    case SQL_C_CHAR: return sqlite3_bind_text(statement, marker, bytes, static_cast<int>(indicator), SQLITE_STATIC);
    case SQL_C_STINYINT: return sqlite3_bind_int64(statement, marker, elementAs<signed char>(buffer, row));
    case SQL_C_SSHORT: return sqlite3_bind_int64(statement, marker, elementAs<SQLSMALLINT>(buffer, row));
    case SQL_C_SLONG: return sqlite3_bind_int64(statement, marker, elementAs<SQLINTEGER>(buffer, row));
    case SQL_C_SBIGINT: return sqlite3_bind_int64(statement, marker, elementAs<SQLBIGINT>(buffer, row));
    case SQL_C_FLOAT: return sqlite3_bind_double(statement, marker, elementAs<SQLREAL>(buffer, row));
    case SQL_C_DOUBLE: return sqlite3_bind_double(statement, marker, elementAs<SQLDOUBLE>(buffer, row));
    case SQL_C_TYPE_DATE: text_ = odbc::dateTimeText(elementAs<SQL_DATE_STRUCT>(buffer, row)); break;
    case SQL_C_TYPE_TIME: text_ = odbc::dateTimeText(elementAs<SQL_TIME_STRUCT>(buffer, row)); break;
    case SQL_C_TIMESTAMP: text_ = odbc::dateTimeText(elementAs<SQL_TIMESTAMP_STRUCT>(buffer, row)); break;
    case SQL_C_NUMERIC: text_ = numericRecordText(elementAs<SQL_NUMERIC_STRUCT>(buffer, row)); break;
    default: throw SqliteFailure{"A value has no SQLite form.", SQLITE_ERROR};
    }
    // text_ is overwritten by the next date, time or numeric value of the same row, so SQLite must
    // take its own copy here.
    return sqlite3_bind_text(statement, marker, text_.data(), static_cast<int>(text_.size()), SQLITE_TRANSIENT);
}

// A marker SQLite does not have, or a value it does not take, fails the row instead of
// leaving the marker NULL.
void SqliteFileInsert::bindRow(const std::vector<ColumnBuffer>& buffers, int32_t row) {
    for (size_t i = 0; i < buffers.size(); ++i) file_.check(bindValue(static_cast<int>(i + 1), buffers[i], row));
}

void SqliteFileInsert::write(const std::vector<ColumnBuffer>& buffers, int32_t rows) {
    sqlite3_stmt* statement = insert_.get();
    for (int32_t row = 0; row < rows; ++row) {
        bindRow(buffers, row);
        const int rc = sqlite3_step(statement);
        // A statement that returns a row counts as failed too, since only SQLITE_DONE is accepted.
        if (rc != SQLITE_DONE) {
            // The message is copied before the reset, because it belongs to the connection's
            // latest call.
            SqliteFailure failure{sqlite3_errmsg(file_.handle()), rc & 0xff};
            sqlite3_reset(statement);
            throw failure;
        }
        // Without the reset SQLite would refuse to bind the next row's values.
        sqlite3_reset(statement);
    }
}

}  // namespace vumo
