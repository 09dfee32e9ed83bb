#pragma once
// Running a text of one or more SQLite statements: each statement gives one result, the
// "?" parameters are taken in order across the statements.

#include "../provider.h"

#include <sqlite3.h>

#include <memory>

namespace ado::sqlite {

std::vector<Result> runStatements(sqlite3* database, const std::string& sql, const std::vector<ParameterInfo>& parameters);

// Runs one statement without results for each row that nextRow gives, prepared once.
std::int64_t runForEachRow(sqlite3* database, const std::string& sql, std::size_t parameterCount,
                           const NextRow& nextRow);

// The rows of one query read as the cursor moves; keepAlive lives as long as the cursor.
std::unique_ptr<ForwardCursor> openForwardCursor(sqlite3* database, const std::string& sql,
                                                 std::shared_ptr<void> keepAlive);

// The fields of a prepared statement's columns, as its rows would have them, without running
// it: the declared types and nullability of the origin columns, an expression's as text.
std::vector<FieldInfo> describeColumns(sqlite3* database, sqlite3_stmt* statement);

// The rows of one query with text parameters (for the provider's own catalogue queries).
Rowset query(sqlite3* database, const std::string& sql, const std::vector<std::string>& parameters = {});

}  // namespace ado::sqlite
