#include "statement_results.h"

#include <sqlext.h>

#include <algorithm>
#include <charconv>
#include <cstring>

#include "catalogue_statement.h"
#include "date_time_text.h"
#include "db_connection.h"
#include "schema_file.h"
#include "settings.h"
#include "sql_types.h"
#include "text_copy.h"
#include "vumo_error.h"

namespace vumo {
namespace {

constexpr size_t kReadChunk = 8192;

// The driver's result of an execution as the exports report it.
int32_t executionResult(QueryObject& statement, SQLRETURN rc) {
    if (rc < 0) return codeValue(ErrorCode::SqlError);
    if (rc == SQL_NO_DATA) return codeValue(ErrorCode::NoData);
    SQLLEN rows = 0;
    try {
        statement.checkStatementResult(SQLRowCount(statement.handle(), &rows));
    } catch (const VumoError&) {
        return codeValue(ErrorCode::SqlError);
    }
    return rows < 0 ? 0 : static_cast<int32_t>(std::min<SQLLEN>(rows, INT32_MAX));
}

std::string hexText(const std::string& bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (unsigned char byte : bytes) {
        text += kDigits[byte >> 4];
        text += kDigits[byte & 0x0f];
    }
    return text;
}

// Reads a character or binary value whole, piece by piece; false for NULL.
bool readWholeValue(QueryObject& statement, SQLUSMALLINT column, bool binary, std::string& value) {
    value.clear();
    std::vector<char> chunk(kReadChunk);
    const SQLSMALLINT cType = binary ? SQL_C_BINARY : SQL_C_CHAR;
    const SQLLEN room = binary ? static_cast<SQLLEN>(chunk.size()) : static_cast<SQLLEN>(chunk.size()) - 1;
    for (;;) {
        SQLLEN indicator = 0;
        const SQLRETURN rc = statement.checkStatementResult(
            SQLGetData(statement.handle(), column, cType, chunk.data(), static_cast<SQLLEN>(chunk.size()), &indicator));
        if (rc == SQL_NO_DATA) return true;
        if (indicator == SQL_NULL_DATA) return false;
        const bool more = indicator == SQL_NO_TOTAL || indicator > room;
        value.append(chunk.data(), static_cast<size_t>(more ? room : indicator));
        if (!more) return true;
    }
}

// Takes the current row's values from the driver, column by column in order.
void loadRowValues(QueryObject& statement, ResultRow& row) {
    for (size_t i = 0; i < row.buffers.size(); ++i) {
        ColumnBuffer& buffer = row.buffers[i];
        const auto column = static_cast<SQLUSMALLINT>(i + 1);
        if (buffer.isText()) {
            const bool binary = buffer.typeTag() == -2 || buffer.typeTag() == -3;
            const bool present = readWholeValue(statement, column, binary, row.texts[i]);
            if (present && binary) row.texts[i] = hexText(row.texts[i]);
            buffer.indicator(0) = present ? static_cast<SQLLEN>(row.texts[i].size()) : SQL_NULL_DATA;
        } else {
            statement.checkStatementResult(SQLGetData(statement.handle(), column, buffer.cType(), buffer.element(0),
                                                      static_cast<SQLLEN>(buffer.elementSize()), &buffer.indicator(0)));
        }
    }
}

const ColumnBuffer& columnBuffer(const QueryObject& statement, int32_t column) {
    const ResultRow* row = statement.result();
    if (row == nullptr || column < 1 || column > static_cast<int32_t>(row->buffers.size()))
        raiseError(ErrorCode::Internal);
    return row->buffers[static_cast<size_t>(column - 1)];
}

template <typename Number>
Number elementValue(const ColumnBuffer& buffer) {
    Number value{};
    std::memcpy(&value, buffer.element(0), sizeof value);
    return value;
}

// Six decimals, as printf's "%f", unless those lose the value: then the shortest exact form.
template <typename Floating>
std::string floatingText(Floating value) {
    char text[512];
    auto fixed = std::to_chars(text, text + sizeof text, static_cast<double>(value), std::chars_format::fixed, 6);
    Floating back{};
    std::from_chars(text, fixed.ptr, back);
    if (fixed.ec == std::errc() && back == value) return std::string(text, fixed.ptr);
    auto exact = std::to_chars(text, text + sizeof text, value);
    return std::string(text, exact.ptr);
}

// The leading decimal number of a text, as the C library's conversion reads it.
bool leadingNumber(const std::string& text, double& value) {
    const char* begin = text.c_str();
    const char* end = begin + text.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(*begin))) ++begin;
    if (begin < end && *begin == '+') ++begin;
    double parsed = 0;
    const auto [ptr, ec] = std::from_chars(begin, end, parsed);
    if (ec != std::errc() || ptr == begin) return false;
    value = parsed;
    return true;
}

}  // namespace

int32_t executeStatement(QueryObject& statement, int32_t rows) {
    if (rows <= 0 && rows != -1) return codeValue(ErrorCode::InvalidArraySize);
    if (ParameterSet* parameters = statement.parameters()) {
        if (!parameters->complete()) return codeValue(ErrorCode::BindingIncomplete);
        if (rows > parameters->arraySize()) return codeValue(ErrorCode::ArrayEnlarged);
        if (rows == -1) rows = parameters->arraySize();
        statement.checkStatementResult(SQLSetStmtAttr(statement.handle(), SQL_ATTR_PARAMSET_SIZE,
                                                      reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(rows)), 0));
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
    SQLFreeStmt(statement.handle(), SQL_CLOSE);
    if (!statement.pseudoStatement().empty()) return executionResult(statement, runCatalogueFunction(statement));
    const SQLRETURN rc = statement.committedOnOracle([&] { return SQLExecute(statement.handle()); });
    return executionResult(statement, rc);
}

int32_t nextResult(QueryObject& statement, int32_t conn, int32_t stmt, char* path, int32_t* rows) {
    const std::string name =
        resultSchemaFileName(settingValue(SettingName::TempDir), conn, stmt, statement.resultCounter() + 1);
    if (name.size() >= kResultPathSize) {
        copyBounded(path, "", 1);
        raiseError(ErrorCode::CannotCreateFile, name);
    }
    copyBounded(path, name, static_cast<int64_t>(name.size()) + 1);
    statement.countResult();
    statement.setResult(nullptr);
    DbConnection& connection = statement.owner();
    if (statement.resultCounter() > 1) {
        if (!connection.supportsMultipleResults()) return 0;
        if (statement.checkStatementResult(SQLMoreResults(statement.handle())) == SQL_NO_DATA) return 0;
    }
    SQLSMALLINT columnCount = 0;
    statement.checkStatementResult(SQLNumResultCols(statement.handle(), &columnCount));
    if (columnCount == 0) {
        SQLLEN count = -1;
        statement.checkStatementResult(SQLRowCount(statement.handle(), &count));
        if (rows) *rows = static_cast<int32_t>(std::clamp<SQLLEN>(count, -1, INT32_MAX));
        copyBounded(path, "", 1);
        return 1;
    }
    std::vector<ColumnDescription> columns = statement.describeResultColumns();
    if (columns.empty()) return codeValue(ErrorCode::SqlError);
    if (std::any_of(columns.begin(), columns.end(), [](const ColumnDescription& c) { return isLongType(c.sqlType); })) {
        if (statement.checkStatementResult(SQLFetch(statement.handle())) != SQL_NO_DATA) return 11;
        createXmlFile(name, columns);
        return 10;
    }
    createXmlFile(name, columns);
    auto row = std::make_unique<ResultRow>();
    try {
        row->buffers = makeColumnBuffers(1, columns, connection.dataTypes());
    } catch (const VumoError&) {
        return 0;
    }
    row->texts.resize(row->buffers.size());
    statement.setResult(std::move(row));
    return 1;
}

int32_t nextRecord(QueryObject& statement) {
    if (statement.checkStatementResult(SQLFetch(statement.handle())) == SQL_NO_DATA) return 0;
    if (ResultRow* row = statement.result()) loadRowValues(statement, *row);
    return 1;
}

int32_t fieldText(const QueryObject& statement, int32_t column, std::string& text) {
    const ColumnBuffer& buffer = columnBuffer(statement, column);
    text.clear();
    if (buffer.indicator(0) == SQL_NULL_DATA) return 0;
    switch (buffer.typeTag()) {
    case -6: text = std::to_string(elementValue<int8_t>(buffer)); break;
    case 5: text = std::to_string(elementValue<int16_t>(buffer)); break;
    case 4: text = std::to_string(elementValue<int32_t>(buffer)); break;
    case -5: text = std::to_string(elementValue<int64_t>(buffer)); break;
    case 7: text = floatingText(elementValue<float>(buffer)); break;
    case 6: case 8: text = floatingText(elementValue<double>(buffer)); break;
    case 11: text = timestampText(elementValue<SQL_TIMESTAMP_STRUCT>(buffer)); break;
    case 9: text = dateText(elementValue<SQL_DATE_STRUCT>(buffer)); break;
    case 10: text = timeText(elementValue<SQL_TIME_STRUCT>(buffer)); break;
    case 2: case 3: text = numericRecordText(elementValue<SQL_NUMERIC_STRUCT>(buffer)); break;
    default:
        if (!buffer.isText()) raiseError(ErrorCode::TypeNotSupported, std::to_string(buffer.typeTag()));
        text = statement.result()->texts[static_cast<size_t>(column - 1)];
    }
    return 1;
}

int32_t fieldNumber(const QueryObject& statement, int32_t column, double& value) {
    const ColumnBuffer& buffer = columnBuffer(statement, column);
    if (buffer.indicator(0) == SQL_NULL_DATA) return 0;
    switch (buffer.typeTag()) {
    case -6: value = elementValue<int8_t>(buffer); return 1;
    case 5: value = elementValue<int16_t>(buffer); return 1;
    case 4: value = elementValue<int32_t>(buffer); return 1;
    case -5: value = static_cast<double>(elementValue<int64_t>(buffer)); return 1;
    case 7: value = elementValue<float>(buffer); return 1;
    case 6: case 8: value = elementValue<double>(buffer); return 1;
    case 1: case 2: case 3: {
        std::string text;
        fieldText(statement, column, text);
        if (!leadingNumber(text, value)) raiseError(ErrorCode::BadConversion, text.substr(0, 39));
        return 1;
    }
    default:
        raiseError(ErrorCode::BadConversion, std::string(sqlTypeName(buffer.typeTag())));
    }
}

int32_t failedRows(QueryObject& statement, int16_t* indexes, int32_t capacity) {
    ParameterSet* parameters = statement.parameters();
    if (parameters == nullptr || !parameters->anyBound()) raiseError(ErrorCode::Internal);
    const int32_t rows = parameters->rowsToInspect();
    int32_t failed = 0;
    for (int32_t row = 0; row < rows; ++row) {
        const SQLUSMALLINT status = parameters->status(row);
        if (status == SQL_PARAM_SUCCESS || status == SQL_PARAM_SUCCESS_WITH_INFO || status == SQL_PARAM_DIAG_UNAVAILABLE)
            continue;
        if (indexes && failed < capacity) indexes[failed] = static_cast<int16_t>(row);
        ++failed;
    }
    return failed;
}

bool columnTypeList(DbConnection& connection, const std::string& text, char* buffer, int32_t size) {
    copyBounded(buffer, "", size);
    SQLHANDLE raw = SQL_NULL_HANDLE;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, connection.handle(), &raw))) return false;
    StatementHandle statement(raw);
    std::string query = text;
    SQLSMALLINT count = 0;
    if (!SQL_SUCCEEDED(SQLPrepare(raw, reinterpret_cast<SQLCHAR*>(query.data()), SQL_NTS)) ||
        !SQL_SUCCEEDED(SQLNumResultCols(raw, &count)))
        return false;
    std::string list;
    for (SQLUSMALLINT i = 1; i <= count; ++i) {
        SQLCHAR name[256];
        SQLSMALLINT nameLength = 0, type = 0, digits = 0, nullable = 0;
        SQLULEN columnSize = 0;
        if (!SQL_SUCCEEDED(SQLDescribeCol(raw, i, name, sizeof name, &nameLength, &type, &columnSize, &digits, &nullable))) {
            copyBounded(buffer, "", size);
            return false;
        }
        std::string next = std::string(list.empty() ? "" : ",") + std::string(sqlTypeName(type));
        if (static_cast<int64_t>(list.size() + next.size() + 1) > size) {
            copyBounded(buffer, "", size);
            return false;
        }
        list += next;
    }
    copyBounded(buffer, list, size);
    return !list.empty();
}

}  // namespace vumo
