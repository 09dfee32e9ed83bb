#pragma once
// Running a text of one or more SQLite statements: each statement gives one result, the
// "?" parameters are taken in order across the statements.

#include "../provider.h"

#include "ado/sqlite_owners.h"

#include <sqlite3.h>

#include <functional>
#include <memory>

namespace ado::sqlite {

// A query's rows are packed (as a recordset keeps them) unless packRows is false.
std::vector<Result> runStatements(sqlite3* database, const std::string& sql,
                                  const std::vector<ParameterInfo>& parameters, bool packRows = true);

// One statement without results that takes parameterCount markers, prepared to be run for
// each row; any other statement raises.
StatementPtr prepareForEachRow(sqlite3* database, const std::string& sql, std::size_t parameterCount);
// Runs the prepared statement once for each row that nextRow gives; it is reset afterwards,
// also after a failure, ready for the next call.
std::int64_t runForEachRow(sqlite3* database, sqlite3_stmt* statement, std::size_t parameterCount,
                           const NextRow& nextRow);

// The rows of one query read as the cursor moves; keepAlive lives as long as the cursor.
std::unique_ptr<ForwardCursor> openForwardCursor(sqlite3* database, const std::string& sql,
                                                 std::shared_ptr<void> keepAlive);

// The fields of a prepared statement's columns, as its rows would have them, without running
// it: the declared types and nullability of the origin columns, an expression's as text.
std::vector<FieldInfo> describeColumns(sqlite3* database, sqlite3_stmt* statement);

// The value the statement's current row holds in the column, as SQLite stores it.
automation::Variant storedColumn(sqlite3_stmt* statement, int column);

// The rows of one query with text parameters (for the provider's own catalogue queries).
Rowset query(sqlite3* database, const std::string& sql, const std::vector<std::string>& parameters = {});
// The same read row by row: onRow is given the statement at each row, whose columns it reads
// where they are; no row is kept (a catalogue of many tables is read without a copy of it).
void forEachQueryRow(sqlite3* database, const std::string& sql, const std::vector<std::string>& parameters,
                     const std::function<void(sqlite3_stmt*)>& onRow);

}  // namespace ado::sqlite
