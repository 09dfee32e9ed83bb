#include "long_data_writer.h"

#include <sqlext.h>

#include <algorithm>

#include "db_connection.h"
#include "odbc_diagnostics.h"
#include "query_object.h"
#include "sql_types.h"

namespace vumo {
namespace {

bool containsIgnoreCase(const std::string& text, std::string_view word) {
    auto upper = [](char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; };
    return std::search(text.begin(), text.end(), word.begin(), word.end(),
                       [&](char a, char b) { return upper(a) == upper(b); }) != text.end();
}

OdbcHandles handlesOf(const QueryObject& statement) {
    return OdbcHandles{statement.owner().environment(), statement.owner().handle(), statement.handle()};
}

}  // namespace

int32_t db2SourceLongType(int32_t sqlType) {
    if (sqlType == -98) return -4;
    if (sqlType == -99) return -1;
    return -4;
}

int32_t destinationLongType(int32_t sqlType, const std::string& destinationDbms) {
    if (destinationDbms.find("DB2") != std::string::npos) {
        if (sqlType == -4) return -98;
        if (sqlType == -1) return -99;
        return -98;
    }
    if (containsIgnoreCase(destinationDbms, "ORACLE")) {
        if (sqlType == -402) return -4;
        if (sqlType == -401) return -1;
    }
    return sqlType;
}

LongDataWriter::LongDataWriter(QueryObject& source, QueryObject& destination, std::vector<LongColumn> columns,
                               bool holdValues)
    : source_(source), destination_(destination), columns_(std::move(columns)),
      atExecution_(columns_.size(), SQL_DATA_AT_EXEC), tokens_(columns_.size(), 0),
      inPieces_(destination.owner().takesLongDataInPieces()), holdValues_(holdValues),
      wholeValues_(columns_.size()), wholeIndicators_(columns_.size(), SQL_NULL_DATA) {}

bool LongDataWriter::bindAtExecution() {
    for (size_t k = 0; k < columns_.size(); ++k) {
        const LongColumn& column = columns_[k];
        atExecution_[k] = SQL_DATA_AT_EXEC;
        const SQLSMALLINT cType = isBinaryLongType(column.sqlType) ? SQL_C_BINARY : SQL_C_CHAR;
        const SQLRETURN rc = SQLBindParameter(
            destination_.handle(), column.parameter, SQL_PARAM_INPUT, cType, static_cast<SQLSMALLINT>(column.sqlType),
            column.columnSize, 0, &tokens_[k], 0, &atExecution_[k]);
        if (checkOdbcResult(rc, handlesOf(destination_), &message_) == SQL_ERROR) return false;
    }
    return true;
}

const LongColumn* LongDataWriter::columnOfToken(SQLPOINTER token) const {
    for (size_t k = 0; k < tokens_.size(); ++k) {
        if (token == &tokens_[k]) return &columns_[k];
    }
    return nullptr;
}

bool LongDataWriter::readWhole(const LongColumn& column, std::string& value, SQLLEN& indicator) {
    if (chunk_.empty()) chunk_.assign(kLongDataChunk, 0);
    const bool binary = isBinaryLongType(column.sqlType);
    // Character data leaves room for the terminator the driver writes.
    const SQLLEN room = binary ? static_cast<SQLLEN>(kLongDataChunk) : static_cast<SQLLEN>(kLongDataChunk) - 1;
    value.clear();
    indicator = 0;
    for (;;) {
        SQLLEN length = 0;
        const SQLRETURN read = SQLGetData(source_.handle(), column.column, binary ? SQL_C_BINARY : SQL_C_CHAR,
                                          chunk_.data(), static_cast<SQLLEN>(chunk_.size()), &length);
        if (read == SQL_NO_DATA) break;
        if (checkOdbcResult(read, handlesOf(source_), &message_) == SQL_ERROR) return false;
        if (length == SQL_NULL_DATA) {
            indicator = SQL_NULL_DATA;
            return true;
        }
        const bool more = length == SQL_NO_TOTAL || length > room;
        value.append(chunk_.data(), static_cast<size_t>(more ? room : length));
        if (!more) break;
    }
    indicator = static_cast<SQLLEN>(value.size());
    return true;
}

bool LongDataWriter::stream(const LongColumn& column) {
    if (chunk_.empty()) chunk_.assign(kLongDataChunk, 0);
    const bool binary = isBinaryLongType(column.sqlType);
    const SQLLEN room = binary ? static_cast<SQLLEN>(kLongDataChunk) : static_cast<SQLLEN>(kLongDataChunk) - 1;
    auto send = [&](char* data, SQLLEN length) {
        return checkOdbcResult(SQLPutData(destination_.handle(), data, length), handlesOf(destination_), &message_) !=
               SQL_ERROR;
    };
    for (;;) {
        SQLLEN length = 0;
        const SQLRETURN read = SQLGetData(source_.handle(), column.column, binary ? SQL_C_BINARY : SQL_C_CHAR,
                                          chunk_.data(), static_cast<SQLLEN>(chunk_.size()), &length);
        if (read == SQL_NO_DATA) return true;
        if (checkOdbcResult(read, handlesOf(source_), &message_) == SQL_ERROR) return false;
        if (length == SQL_NULL_DATA) return send(nullptr, SQL_NULL_DATA);
        const bool more = length == SQL_NO_TOTAL || length > room;
        if (!send(chunk_.data(), more ? room : length)) return false;
        if (!more) return true;
    }
}

bool LongDataWriter::readAllWhole() {
    for (size_t k = 0; k < columns_.size(); ++k) {
        if (!readWhole(columns_[k], wholeValues_[k], wholeIndicators_[k])) return false;
    }
    return true;
}

// Sends a held value in chunks, or NULL.
bool LongDataWriter::sendHeld(size_t k) {
    auto send = [&](char* data, SQLLEN length) {
        return checkOdbcResult(SQLPutData(destination_.handle(), data, length), handlesOf(destination_), &message_) !=
               SQL_ERROR;
    };
    if (wholeIndicators_[k] == SQL_NULL_DATA) return send(nullptr, SQL_NULL_DATA);
    std::string& value = wholeValues_[k];
    size_t sent = 0;
    do {
        const size_t piece = std::min(kLongDataChunk, value.size() - sent);
        if (!send(value.data() + sent, static_cast<SQLLEN>(piece))) return false;
        sent += piece;
    } while (sent < value.size());
    return true;
}

LongDataWriter::Result LongDataWriter::executeWithWholeValues() {
    for (size_t k = 0; k < columns_.size(); ++k) {
        const LongColumn& column = columns_[k];
        const bool binary = isBinaryLongType(column.sqlType);
        const SQLRETURN rc = SQLBindParameter(
            destination_.handle(), column.parameter, SQL_PARAM_INPUT, binary ? SQL_C_BINARY : SQL_C_CHAR,
            static_cast<SQLSMALLINT>(column.sqlType), std::max<SQLULEN>(column.columnSize, wholeValues_[k].size()), 0,
            wholeValues_[k].data(), static_cast<SQLLEN>(wholeValues_[k].size()), &wholeIndicators_[k]);
        if (checkOdbcResult(rc, handlesOf(destination_), &message_) == SQL_ERROR) return Failed;
    }
    SQLFreeStmt(destination_.handle(), SQL_CLOSE);
    const SQLRETURN rc = SQLExecute(destination_.handle());
    if (rc == SQL_NO_DATA || checkOdbcResult(rc, handlesOf(destination_), &message_) != SQL_ERROR) return Written;
    return Refused;
}

LongDataWriter::Result LongDataWriter::cancelled() {
    SQLCancel(destination_.handle());
    return Failed;
}

LongDataWriter::Result LongDataWriter::writeRow() {
    message_.clear();
    if ((!inPieces_ || holdValues_) && !readAllWhole()) return Failed;
    if (!inPieces_) return executeWithWholeValues();
    if (!bindAtExecution()) return Failed;
    SQLFreeStmt(destination_.handle(), SQL_CLOSE);
    SQLRETURN rc = SQLExecute(destination_.handle());
    if (rc != SQL_NEED_DATA) {
        if (rc == SQL_NO_DATA || checkOdbcResult(rc, handlesOf(destination_), &message_) != SQL_ERROR) return Written;
        return Failed;
    }
    bool sentAny = false;
    for (;;) {
        SQLPOINTER token = nullptr;
        rc = SQLParamData(destination_.handle(), &token);
        if (rc != SQL_NEED_DATA) {
            if (rc == SQL_NO_DATA || checkOdbcResult(rc, handlesOf(destination_), &message_) != SQL_ERROR)
                return Written;
            return sentAny ? Refused : Failed;
        }
        const LongColumn* column = columnOfToken(token);
        if (column == nullptr) {
            message_ = "Unknow long var column";
            return cancelled();
        }
        const bool sent = holdValues_ ? sendHeld(static_cast<size_t>(column - columns_.data())) : stream(*column);
        if (!sent) return cancelled();
        sentAny = true;
    }
}

}  // namespace vumo
