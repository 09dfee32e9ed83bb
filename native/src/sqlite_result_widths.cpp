#include "sqlite_result_widths.h"

#include <sqlext.h>

#include <algorithm>
#include <optional>

#include "db_connection.h"
#include "odbc/result_columns.h"
#include "odbc/sql_types.h"
#include "query_object.h"
#include "sqlite_file.h"
#include "sqltext/identifiers.h"
#include "sqltext/scanner.h"

namespace vumo {
namespace {

// A value this long or shorter goes in a row set's buffer; a longer one as a long value.
constexpr uint32_t kWidestBufferedValue = 8000;

// The columns whose width the driver made up: text or binary, not long.
bool mayBeWiderThanDescribed(const ColumnDescription& column) {
    return !odbc::isLongType(column.sqlType) &&
           (odbc::isCharacterType(column.sqlType) || odbc::isBinaryType(column.sqlType));
}

bool namesAny(std::string_view declared, std::initializer_list<std::string_view> words) {
    return std::any_of(words.begin(), words.end(),
                       [&](std::string_view word) { return sqltext::containsAsciiNoCase(declared, word); });
}

void describeAsLong(ColumnDescription& column, bool binary) {
    if (binary) {
        column.sqlType = SQL_LONGVARBINARY;
    } else {
        column.sqlType =
            column.sqlType == SQL_WCHAR || column.sqlType == SQL_WVARCHAR ? SQL_WLONGVARCHAR : SQL_LONGVARCHAR;
    }
}

// The length of the value as the driver hands it over: a binary value in a text column as X''
// and its hexadecimal digits.
uint32_t handedLength(sqlite3_stmt* statement, int column, bool binaryColumn) {
    const int stored = sqlite3_column_type(statement, column);
    if (stored == SQLITE_NULL) return 0;
    if (stored == SQLITE_BLOB) {
        const auto bytes = static_cast<uint32_t>(sqlite3_column_bytes(statement, column));
        return binaryColumn ? bytes : 2 * bytes + 3;
    }
    sqlite3_column_text(statement, column);
    return static_cast<uint32_t>(sqlite3_column_bytes(statement, column));
}

// The statement prepared through SQLite's own interface on a connection of its own, with the
// files the reader attached (a desktop file read through the application database) attached
// under the same names; none when that cannot read it as the driver does.
struct SqliteReading {
    SqliteFile file;
    SqliteStatement statement;
};

std::optional<SqliteReading> readThroughSqlite(DbConnection& reader, const std::string& readStatement,
                                               size_t columnCount) {
    const std::optional<SqliteFileLocation> location = sqliteFileToRead(reader);
    // The driver rewrites its escape clauses before SQLite sees the statement.
    if (!location || readStatement.find('{') != std::string::npos) return std::nullopt;
    try {
        SqliteFile file(*location, SqliteFile::Access::ReadOnly);
        for (const SqliteOpenDatabase& database : openDatabasesOf(reader)) {
            if (database.name == "main" || database.name == "temp" || database.file.empty()) continue;
            SqliteStatement attach = file.prepare("ATTACH DATABASE ? AS " + sqltext::quoteName(database.name));
            file.check(sqlite3_bind_text(attach.get(), 1, database.file.c_str(), -1, SQLITE_TRANSIENT));
            file.check(sqlite3_step(attach.get()));
        }
        SqliteStatement statement = file.prepare(readStatement);
        if (sqlite3_column_count(statement.get()) != static_cast<int>(columnCount)) return std::nullopt;
        return SqliteReading{std::move(file), std::move(statement)};
    } catch (const SqliteFailure&) {
        return std::nullopt;
    }
}

// The longest value of each measured column (by index) over the statement's rows; none when
// they cannot be read so (a statement with parameters). A statement that fails on a row will
// fail the transfer's own reading there as well: its columns keep their description.
std::optional<std::vector<uint32_t>> longestValues(SqliteReading& reading, const std::vector<size_t>& measured,
                                                   const std::vector<ColumnDescription>& columns) {
    sqlite3_stmt* rows = reading.statement.get();
    if (sqlite3_bind_parameter_count(rows) > 0) return std::nullopt;
    std::vector<uint32_t> longest(measured.size(), 0);
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(rows)) == SQLITE_ROW) {
        for (size_t k = 0; k < measured.size(); ++k) {
            const bool binary = odbc::isBinaryType(columns[measured[k]].sqlType);
            longest[k] = std::max(longest[k], handedLength(rows, static_cast<int>(measured[k]), binary));
        }
    }
    if (rc != SQLITE_DONE) std::fill(longest.begin(), longest.end(), 0);
    return longest;
}

}  // namespace

void describeSqliteColumnsByValues(DbConnection& reader, QueryObject& described, const std::string& readStatement,
                                   std::vector<ColumnDescription>& columns) {
    if (!reader.isSqliteDriver() || std::none_of(columns.begin(), columns.end(),
                                                 [](const ColumnDescription& c) { return mayBeWiderThanDescribed(c); }))
        return;
    std::optional<SqliteReading> reading = readThroughSqlite(reader, readStatement, columns.size());
    std::vector<size_t> measured;
    for (size_t i = 0; i < columns.size(); ++i) {
        ColumnDescription& column = columns[i];
        if (!mayBeWiderThanDescribed(column)) continue;
        // SQLite's own reading tells a declared length and an expression (no declared type);
        // without it (the driver's escape clauses, an in-memory database) the driver's type
        // name, which drops the length, still tells a long type.
        const char* declared =
            reading ? sqlite3_column_decltype(reading->statement.get(), static_cast<int>(i)) : nullptr;
        const std::string type =
            reading
                ? std::string(declared ? declared : "")
                : odbc::columnTextAttribute(described.handle(), static_cast<SQLUSMALLINT>(i + 1), SQL_DESC_TYPE_NAME);
        if (type.find('(') != std::string::npos) continue;  // the declared width holds
        if (namesAny(type, {"BLOB", "BIN", "BYTEA", "IMAGE"})) {
            describeAsLong(column, true);
        } else if (namesAny(type, {"TEXT", "CLOB", "MEMO", "LONG"})) {
            describeAsLong(column, false);
        } else if (reading) {
            measured.push_back(i);
        }
    }
    if (measured.empty()) return;
    const std::optional<std::vector<uint32_t>> longest = longestValues(*reading, measured, columns);
    for (size_t k = 0; k < measured.size(); ++k) {
        ColumnDescription& column = columns[measured[k]];
        if (!longest || (*longest)[k] > kWidestBufferedValue) {
            describeAsLong(column, odbc::isBinaryType(column.sqlType));
        } else {
            column.columnSize = std::max(column.columnSize, (*longest)[k]);
        }
    }
}

}  // namespace vumo
