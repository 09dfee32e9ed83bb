/*
 * Writes rows with long values through a prepared ODBC statement, either in pieces at execution or
 * bound whole. A row starts in writeRow, which takes values from the source's current row, or in
 * writeRowOf, which borrows the caller's. In pieces, the parameters are bound with tokens, the
 * execution stops for data, and each token the driver hands back selects the column whose value is
 * sent next. Reading, binding and sending leave their failure text in one shared message, cleared
 * at the start of each row.
 */
#include "long_data_writer.h"

#include <sqlext.h>

#include <algorithm>

#include "automation/vb_text.h"
#include "db_connection.h"
#include "driver_failures.h"
#include "odbc/long_value.h"
#include "odbc/sql_types.h"
#include "query_object.h"

namespace vumo {
namespace {

OdbcHandles handlesOf(const QueryObject& statement) {
    return OdbcHandles{statement.owner().environment(), statement.owner().handle(), statement.handle()};
}

}  // namespace

// Type codes do not pass through: -99 becomes -1 and anything else, not only -98, becomes -4. The
// result therefore has meaning only for columns already known to be long.
int32_t db2SourceLongType(int32_t sqlType) {
    if (sqlType == -98) return -4;
    if (sqlType == -99) return -1;
    return -4;
}

// With "DB2" in the name, -1 becomes -99 and all other codes -98, the reverse of
// db2SourceLongType. With "ORACLE" in it, in any case, only -402 and -401 are changed. Other
// destinations get the type as it came.
int32_t destinationLongType(int32_t sqlType, const std::string& destinationDbms) {
    if (destinationDbms.find("DB2") != std::string::npos) {
        if (sqlType == -4) return -98;
        if (sqlType == -1) return -99;
        return -98;
    }
    if (automation::InStr(destinationDbms, "ORACLE", automation::CompareMethod::Text) > 0) {
        if (sqlType == -402) return -4;
        if (sqlType == -401) return -1;
    }
    return sqlType;
}

// The vectors are sized from the member columns_, as the parameter has been moved from by then;
// columns_ must stay declared ahead of them, since members are initialised in declaration order.
// The indicators start as NULL, so heldValue gives null until a value has been read.
LongDataWriter::LongDataWriter(QueryObject& source, QueryObject& destination, std::vector<LongColumn> columns,
                               bool holdValues)
    : source_(&source),
      destination_(destination),
      columns_(std::move(columns)),
      atExecution_(columns_.size(), SQL_DATA_AT_EXEC),
      tokens_(columns_.size(), 0),
      inPieces_(destination.owner().takesLongDataInPieces()),
      holdValues_(holdValues),
      wholeValues_(columns_.size()),
      wholeIndicators_(columns_.size(), SQL_NULL_DATA) {}

// There is no source here, so only writeRowOf fits this writer. The vectors for whole values stay
// empty, which leaves heldValue nothing to index.
LongDataWriter::LongDataWriter(QueryObject& destination, std::vector<LongColumn> columns)
    : source_(nullptr),
      destination_(destination),
      columns_(std::move(columns)),
      atExecution_(columns_.size(), SQL_DATA_AT_EXEC),
      tokens_(columns_.size(), 0),
      inPieces_(true),
      holdValues_(false) {}

// Runs before each execution in pieces. The data-at-execution indicator makes the driver ask for
// the value later, and the address bound in place of data is what SQLParamData returns to name the
// parameter. Both vectors must keep their size and place while bound.
bool LongDataWriter::bindAtExecution() {
    for (size_t k = 0; k < columns_.size(); ++k) {
        const LongColumn& column = columns_[k];
        atExecution_[k] = SQL_DATA_AT_EXEC;
        const SQLSMALLINT cType = odbc::isBinaryLongType(column.sqlType) ? SQL_C_BINARY : SQL_C_CHAR;
        const SQLRETURN rc = SQLBindParameter(destination_.handle(), column.parameter, SQL_PARAM_INPUT, cType,
                                              static_cast<SQLSMALLINT>(column.sqlType), column.columnSize, 0,
                                              &tokens_[k], 0, &atExecution_[k]);
        if (checkReporting(rc, "SQLBindParameter", handlesOf(destination_), &message_) == SQL_ERROR) return false;
    }
    return true;
}

// Tokens are told apart by address, so the contents of tokens_ do not matter.
const LongColumn* LongDataWriter::columnOfToken(SQLPOINTER token) const {
    for (size_t k = 0; k < tokens_.size(); ++k) {
        if (token == &tokens_[k]) return &columns_[k];
    }
    return nullptr;
}

// NULL leaves an empty string with the indicator SQL_NULL_DATA, while an empty value has the
// indicator 0; the indicator alone tells them apart.
bool LongDataWriter::readWhole(const LongColumn& column, std::string& value, SQLLEN& indicator) {
    const SQLSMALLINT cType = odbc::isBinaryLongType(column.sqlType) ? SQL_C_BINARY : SQL_C_CHAR;
    try {
        std::optional<std::string> read = odbc::readWhole(source_->handle(), column.column, cType, kLongDataChunk);
        value = read ? std::move(*read) : std::string();
        indicator = read ? static_cast<SQLLEN>(value.size()) : SQL_NULL_DATA;
        return true;
    } catch (const odbc::Error& failure) {
        reportDriverFailure(failure, handlesOf(*source_), &message_);
        return false;
    }
}

// Each piece goes to the destination as soon as it is read. NULL is sent by a single call without
// data, and any outcome other than NULL or a whole value counts as a failure, which makes the
// caller cancel.
bool LongDataWriter::stream(const LongColumn& column) {
    const SQLSMALLINT cType = odbc::isBinaryLongType(column.sqlType) ? SQL_C_BINARY : SQL_C_CHAR;
    auto send = [&](const char* data, SQLLEN length) {
        return checkReporting(SQLPutData(destination_.handle(), const_cast<char*>(data), length), "SQLPutData",
                              handlesOf(destination_), &message_) != SQL_ERROR;
    };
    try {
        const odbc::PiecesRead read = odbc::readPieces(
            source_->handle(), column.column, cType, kLongDataChunk,
            [&](std::string_view piece) { return send(piece.data(), static_cast<SQLLEN>(piece.size())); });
        if (read == odbc::PiecesRead::Null) return send(nullptr, SQL_NULL_DATA);
        return read == odbc::PiecesRead::Whole;
    } catch (const odbc::Error& failure) {
        reportDriverFailure(failure, handlesOf(*source_), &message_);
        return false;
    }
}

bool LongDataWriter::readAllWhole() {
    for (size_t k = 0; k < columns_.size(); ++k) {
        if (!readWhole(columns_[k], wholeValues_[k], wholeIndicators_[k])) return false;
    }
    return true;
}

// Sends a value in chunks, or NULL.
bool LongDataWriter::sendPieces(std::optional<std::string_view> value) {
    auto send = [&](const char* data, SQLLEN length) {
        return checkReporting(SQLPutData(destination_.handle(), const_cast<char*>(data), length), "SQLPutData",
                              handlesOf(destination_), &message_) != SQL_ERROR;
    };
    if (!value) return send(nullptr, SQL_NULL_DATA);
    size_t sent = 0;
    // The body runs once even for an empty value, so that the driver gets a piece of length 0 and
    // not nothing at all. A value of 70,000 bytes goes as 32,768, 32,768 and 4,464.
    do {
        const size_t piece = std::min(kLongDataChunk, value->size() - sent);
        if (!send(value->data() + sent, static_cast<SQLLEN>(piece))) return false;
        sent += piece;
    } while (sent < value->size());
    return true;
}

bool LongDataWriter::sendHeld(size_t k) {
    if (wholeIndicators_[k] == SQL_NULL_DATA) return sendPieces(std::nullopt);
    return sendPieces(wholeValues_[k]);
}

// The column size is raised to the value's length where that is larger: 4,000 declared and 10,000
// bytes held binds 10,000. Binding is repeated for each row because the strings' addresses and
// sizes change. As the driver has all data when it executes, an error there is Refused.
LongDataWriter::Result LongDataWriter::executeWithWholeValues() {
    for (size_t k = 0; k < columns_.size(); ++k) {
        const LongColumn& column = columns_[k];
        const bool binary = odbc::isBinaryLongType(column.sqlType);
        const SQLRETURN rc = SQLBindParameter(
            destination_.handle(), column.parameter, SQL_PARAM_INPUT, binary ? SQL_C_BINARY : SQL_C_CHAR,
            static_cast<SQLSMALLINT>(column.sqlType), std::max<SQLULEN>(column.columnSize, wholeValues_[k].size()), 0,
            wholeValues_[k].data(), static_cast<SQLLEN>(wholeValues_[k].size()), &wholeIndicators_[k]);
        if (checkReporting(rc, "SQLBindParameter", handlesOf(destination_), &message_) == SQL_ERROR) return Failed;
    }
    // Closes any cursor left by the previous execution; the prepared statement and its bindings
    // stay.
    SQLFreeStmt(destination_.handle(), SQL_CLOSE);
    const SQLRETURN rc = SQLExecute(destination_.handle());
    if (rc == SQL_NO_DATA || checkReporting(rc, "SQLExecute", handlesOf(destination_), &message_) != SQL_ERROR)
        return Written;
    return Refused;
}

// Until it is cancelled, the statement still waits for data and cannot be executed again.
LongDataWriter::Result LongDataWriter::cancelled() {
    SQLCancel(destination_.handle());
    return Failed;
}

// Held values are read before the execution starts, so a read that fails here has nothing to
// cancel.
LongDataWriter::Result LongDataWriter::writeRow() {
    message_.clear();
    if ((!inPieces_ || holdValues_) && !readAllWhole()) return Failed;
    if (!inPieces_) return executeWithWholeValues();
    return executeInPieces();
}

// Needs one entry per long column, in the order of columns_, since the sending loop indexes it by
// column. The pointer to the caller's values is kept only for the length of this call.
LongDataWriter::Result LongDataWriter::writeRowOf(const std::vector<std::optional<std::string_view>>& values) {
    message_.clear();
    given_ = &values;
    const Result result = executeInPieces();
    given_ = nullptr;
    return result;
}

LongDataWriter::Result LongDataWriter::executeInPieces() {
    if (!bindAtExecution()) return Failed;
    SQLFreeStmt(destination_.handle(), SQL_CLOSE);
    SQLRETURN rc = SQLExecute(destination_.handle());
    // The statement ended without asking for a value. SQL_NO_DATA is no error: ODBC returns it for
    // an update or delete that touched no row.
    if (rc != SQL_NEED_DATA) {
        if (rc == SQL_NO_DATA || checkReporting(rc, "SQLExecute", handlesOf(destination_), &message_) != SQL_ERROR)
            return Written;
        return Failed;
    }
    bool sentAny = false;
    // Each SQLParamData call closes the value sent before it and names the next, so two long
    // columns take three calls, the last giving the outcome of the row.
    for (;;) {
        SQLPOINTER token = nullptr;
        rc = SQLParamData(destination_.handle(), &token);
        if (rc != SQL_NEED_DATA) {
            if (rc == SQL_NO_DATA ||
                checkReporting(rc, "SQLParamData", handlesOf(destination_), &message_) != SQL_ERROR)
                return Written;
            // An error after at least one value was sent is the row being refused; before that,
            // the execution itself went wrong.
            return sentAny ? Refused : Failed;
        }
        const LongColumn* column = columnOfToken(token);
        if (column == nullptr) {
            message_ = "Unknow long var column";
            return cancelled();
        }
        // The column's position in columns_ is also its index in the given and held values.
        const auto k = static_cast<size_t>(column - columns_.data());
        const bool sent = given_ ? sendPieces((*given_)[k]) : holdValues_ ? sendHeld(k) : stream(*column);
        if (!sent) return cancelled();
        sentAny = true;
    }
}

}  // namespace vumo
