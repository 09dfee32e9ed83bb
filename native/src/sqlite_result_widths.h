#pragma once
// The widths of a SQLite result's text and binary columns as their values need them. The SQLite3
// ODBC driver describes such a column whose declared type names no length (LONGTEXT, CLOB, BLOB,
// LONGBLOB, NVARCHAR, an expression) as 255 wide, and a LONGBLOB even as a text; SQLite bounds no
// value, so a buffer that wide cut longer values and their rows failed.

#include <string>
#include <vector>

#include "column_description.h"

namespace vumo {

class DbConnection;
class QueryObject;

// Describes the columns of the read statement, as the driver described them on the statement
// described, anew where the reader is a SQLite file: a column declared as a long type without
// a length (its type's name holding BLOB, BIN, BYTEA or IMAGE: binary; TEXT, CLOB, MEMO or LONG:
// text) as long; any other one without a declared length, an expression among them, as wide as
// the longest value the statement gives, read once through SQLite's own interface (with the
// files the reader attached), or as long when that is wider than a row set's buffer should be
// (8,000 bytes) or the statement has parameters. A statement SQLite's own interface cannot
// prepare (the driver's escape clauses, an in-memory database) keeps the driver's width for
// columns of other types.
void describeSqliteColumnsByValues(DbConnection& reader, QueryObject& described, const std::string& readStatement,
                                   std::vector<ColumnDescription>& columns);

}  // namespace vumo
