#include "blob_files.h"

#include <sql.h>
#include <sqlext.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <new>
#include <vector>

#include "automation/vb_text.h"
#include "c_file.h"
#include "db_connection.h"
#include "driver_failures.h"
#include "odbc/driver_info.h"
#include "odbc/handle.h"
#include "odbc/long_value.h"
#include "odbc/result_columns.h"
#include "odbc/sql_types.h"
#include "sqltext/scanner.h"

namespace vumo {
namespace {

// Long types as the drivers report them; -98/-99 are DB2's large objects, -401/-402 Oracle's.
constexpr SQLSMALLINT kLongChar = SQL_LONGVARCHAR;
constexpr SQLSMALLINT kLongBinary = SQL_LONGVARBINARY;
constexpr SQLSMALLINT kDb2CharacterLob = -99;
constexpr SQLSMALLINT kOracleCharacterLob = -401;
constexpr SQLSMALLINT kOracleBinaryLob = -402;

// The driver's DBMS name; empty when it does not give one.
std::string dbmsName(DbConnection& connection) {
    try {
        return odbc::infoText(connection.handle(), SQL_DBMS_NAME);
    } catch (const odbc::Error&) {
        return {};
    }
}

// The length of an open file, the position back at its start; -1 for a folder or when the
// file cannot tell.
long long fileSize(std::FILE* file) {
    struct stat status {};
    if (fstat(fileno(file), &status) != 0 || S_ISDIR(status.st_mode)) return -1;
    if (std::fseek(file, 0, SEEK_END) != 0) return -1;
    const long long size = std::ftell(file);
    if (std::fseek(file, 0, SEEK_SET) != 0) return -1;
    return size;
}

// One statement handle of a blob call, with the check that puts the driver's message into the
// call's message instead of raising.
class BlobStatement {
public:
    BlobStatement(DbConnection& connection, std::string& message) : connection_(connection), message_(message) {
        succeeded([&] { statement_ = odbc::allocateStatement(connection.handle()); });
    }

    explicit operator bool() const { return static_cast<bool>(statement_); }
    SQLHSTMT get() const { return statement_.get(); }

    // The result of a checked call, SQL_ERROR with the driver's message in the call's message.
    SQLRETURN checked(SQLRETURN rc, const char* call) { return checkReporting(rc, call, handles(), &message_); }
    bool check(SQLRETURN rc, const char* call) { return checked(rc, call) != SQL_ERROR; }
    // Whether work on the shared ODBC core succeeded; its failure is reported as checked's.
    template <typename Work>
    bool succeeded(Work&& work) {
        try {
            work();
            return true;
        } catch (const odbc::Error& failure) {
            reportDriverFailure(failure, handles(), &message_);
            return false;
        }
    }

    // Describes column 1 of the statement's result.
    bool describeFirstColumn(odbc::ResultColumn& column) {
        return succeeded([&] { column = odbc::describeColumn(get(), 1); });
    }

private:
    OdbcHandles handles() const { return {connection_.environment(), connection_.handle(), statement_.get()}; }

    DbConnection& connection_;
    std::string& message_;
    odbc::StatementHandle statement_;
};

// The parameter's SQL type and C type for an upload into a column of the described type.
std::pair<SQLSMALLINT, SQLSMALLINT> uploadTypes(SQLSMALLINT described, DbConnection& connection) {
    switch (described) {
    case kOracleBinaryLob:
    case kLongBinary: return {kLongBinary, SQL_C_BINARY};
    case kOracleCharacterLob:
    case kLongChar: return {kLongChar, SQL_C_CHAR};
    case kDb2CharacterLob:
        if (dbmsName(connection).find("DB2") != std::string::npos) return {kDb2CharacterLob, SQL_C_CHAR};
        return {described, SQL_C_BINARY};
    default: return {described, SQL_C_BINARY};
    }
}

// The SQL type a download reads the value as: DB2 and Oracle large objects become plain long
// values.
SQLSMALLINT downloadType(SQLSMALLINT described, DbConnection& connection) {
    const std::string dbms = dbmsName(connection);
    if (dbms.find("DB2") != std::string::npos) return described == kDb2CharacterLob ? kLongChar : kLongBinary;
    if (automation::UCase(dbms).find("ORACLE") != std::string::npos)
        return described == kOracleCharacterLob ? kLongChar : kLongBinary;
    return described;
}

// Sends the file's bytes as the value of the parameter that needs data, chunk by chunk.
bool putFileData(BlobStatement& statement, std::FILE* file, long long size) {
    std::vector<char> chunk(static_cast<size_t>(std::min<long long>(size, kBlobChunkSize)));
    for (long long remaining = size; remaining > 0;) {
        const size_t wanted = static_cast<size_t>(std::min<long long>(remaining, static_cast<long long>(chunk.size())));
        const size_t read = std::fread(chunk.data(), 1, wanted, file);
        if (read == 0) break;
        if (!statement.check(SQLPutData(statement.get(), chunk.data(), static_cast<SQLLEN>(read)), "SQLPutData"))
            return false;
        remaining -= static_cast<long long>(read);
    }
    return true;
}

bool uploadFile(DbConnection& connection, const std::string& update, std::FILE* file, long long size,
                std::string& message) {
    BlobStatement statement(connection, message);
    if (!statement) return false;
    const std::optional<std::string> sizing = blobSizingStatement(update);
    if (!sizing) {
        message = "Bad command to update Blob/Clob field.";
        return false;
    }
    std::string sizingText = *sizing;
    odbc::ResultColumn column;
    if (!statement.check(SQLPrepare(statement.get(), reinterpret_cast<SQLCHAR*>(sizingText.data()), SQL_NTS),
                         "SQLPrepare") ||
        !statement.describeFirstColumn(column) ||
        !statement.check(SQLFreeStmt(statement.get(), SQL_CLOSE), "SQLFreeStmt"))
        return false;
    std::string sideMessage;
    if (column.size > 0 && static_cast<unsigned long long>(size) > column.size)
        sideMessage = "Field " + column.name + " cannot hold " + std::to_string(size) + " bytes\n";

    std::string updateText = update;
    if (!statement.check(SQLPrepare(statement.get(), reinterpret_cast<SQLCHAR*>(updateText.data()), SQL_NTS),
                         "SQLPrepare"))
        return false;
    const auto [sqlType, cType] = uploadTypes(column.sqlType, connection);
    // The length goes with the data-at-execution mark: the SQLite driver sizes the value by it
    // and, given the bare mark, stores an empty value and refuses the pieces after the first.
    SQLLEN indicator = SQL_LEN_DATA_AT_EXEC(static_cast<SQLLEN>(size));
    if (!statement.check(
            SQLBindParameter(statement.get(), 1, SQL_PARAM_INPUT, cType, sqlType, static_cast<SQLULEN>(size), 0,
                             reinterpret_cast<SQLPOINTER>(1), 0, &indicator),
            "SQLBindParameter"))
        return false;

    const SQLRETURN executed = statement.checked(SQLExecute(statement.get()), "SQLExecute");
    if (executed == SQL_ERROR) return false;
    if (executed != SQL_NEED_DATA) return true;
    SQLPOINTER token = nullptr;
    const SQLRETURN asked = statement.checked(SQLParamData(statement.get(), &token), "SQLParamData");
    if (asked == SQL_ERROR) return false;
    if (asked != SQL_NEED_DATA) return true;
    try {
        if (!putFileData(statement, file, size)) return false;
    } catch (const std::bad_alloc&) {
        message = "Out of memory";
        return false;
    }
    if (!statement.check(SQLParamData(statement.get(), &token), "SQLParamData")) {
        if (message.empty()) message = sideMessage;
        return false;
    }
    return true;
}

bool downloadValue(DbConnection& connection, const std::string& select, const std::string& path, std::FILE* file,
                   std::string& message) {
    BlobStatement statement(connection, message);
    if (!statement) return false;
    std::string selectText = select;
    odbc::ResultColumn column;
    if (!statement.check(SQLExecDirect(statement.get(), reinterpret_cast<SQLCHAR*>(selectText.data()), SQL_NTS),
                         "SQLExecDirect") ||
        !statement.describeFirstColumn(column))
        return false;
    // Binary types are read as bytes (the SQLite driver reports BLOB columns as plain binary):
    // read as characters they would come back as hexadecimal text.
    const bool binary = odbc::isBinaryType(downloadType(column.sqlType, connection));
    const SQLSMALLINT cType = binary ? SQL_C_BINARY : SQL_C_CHAR;
    if (SQLFetch(statement.get()) == SQL_ERROR) return false;

    char probe[1] = {};
    SQLLEN length = 0;
    if (!statement.check(SQLGetData(statement.get(), 1, cType, probe, 0, &length), "SQLGetData")) return false;
    if (length == SQL_NULL_DATA) {
        message = "Nothing to save";
        return false;
    }
    auto write = [&](std::string_view piece) {
        if (std::fwrite(piece.data(), 1, piece.size(), file) != piece.size())
            message = "Error: cannot write file " + path + ".";
        return true;
    };
    try {
        return statement.succeeded([&] { odbc::readPieces(statement.get(), 1, cType, kBlobChunkSize, write); });
    } catch (const std::bad_alloc&) {
        message = "Error: out of memory.";
        return false;
    }
}

}  // namespace

// The words are found outside quoted text and quoted or bracketed names, so that a table
// named "price set 2" or [ASSET] keeps its name; the table and column keep the caller's
// spelling, since MariaDB on Linux, and quoted names anywhere, tell the case apart.
std::optional<std::string> blobSizingStatement(std::string_view update) {
    const std::vector<sqltext::Token> tokens = sqltext::tokenize(update);
    const size_t first = tokens.empty() || tokens.front().kind != sqltext::TokenKind::Space ? 0 : 1;
    if (first >= tokens.size() || !sqltext::isWord(update, tokens[first], "UPDATE")) return std::nullopt;
    const size_t tableAt = sqltext::nextSignificant(tokens, first);
    size_t set = tableAt;
    while (set < tokens.size() && !sqltext::isWord(update, tokens[set], "SET")) ++set;
    const size_t columnAt = set < tokens.size() ? sqltext::nextSignificant(tokens, set) : tokens.size();
    if (set == tableAt || columnAt >= tokens.size()) return std::nullopt;
    // The column runs to the first blank or "=" after it; an "=" must follow.
    size_t columnEnd = columnAt;
    while (columnEnd < tokens.size() && tokens[columnEnd].kind != sqltext::TokenKind::Space &&
           !sqltext::isPunct(update, tokens[columnEnd], '='))
        ++columnEnd;
    const size_t assign = columnEnd < tokens.size() && tokens[columnEnd].kind == sqltext::TokenKind::Space
                              ? sqltext::nextSignificant(tokens, columnEnd)
                              : columnEnd;
    if (columnEnd == columnAt || assign >= tokens.size() || !sqltext::isPunct(update, tokens[assign], '='))
        return std::nullopt;
    const size_t tableStart = tokens[tableAt].begin;
    const std::string_view table = update.substr(tableStart, tokens[set].begin - tableStart);
    const size_t columnStart = tokens[columnAt].begin;
    const std::string_view column = update.substr(columnStart, tokens[columnEnd - 1].end - columnStart);
    return "SELECT " + std::string(column) + " FROM " + std::string(table) + " WHERE 1=2";
}

bool loadBlobFromFile(DbConnection& connection, const std::string& update, const std::string& path,
                      std::string& message) {
    message.clear();
    CFile file = openCFile(path, "rb");
    const long long size = file ? fileSize(file.get()) : -1;
    if (size < 0) {
        message = "Error: failed to open file " + path + ".";
        return false;
    }
    if (size == 0) {
        message = "Nothing to load.";
        return false;
    }
    const bool loaded = uploadFile(connection, update, file.get(), size, message);
    if (!loaded && message.empty()) message = "Error: failed to load blob.";
    return loaded;
}

bool saveBlobToFile(DbConnection& connection, const std::string& select, const std::string& path,
                    std::string& message) {
    message.clear();
    CFile file = openCFile(path, "wb");
    if (!file) {
        message = "Error: cannot open file " + path + ".";
        return false;
    }
    const bool saved = downloadValue(connection, select, path, file.get(), message);
    // A write error may show only when the last buffered bytes go out at the close.
    const bool writeFailed = std::ferror(file.get()) != 0;
    const bool closed = closeCFile(file);
    if ((writeFailed || !closed) && message.empty()) message = "Error: failed to write file " + path;
    if (!saved && message.empty()) message = "Error: failed to save blob.";
    return saved;
}

}  // namespace vumo
