#pragma once
// The description of a SQLite result's columns as their values need it. The SQLite3 ODBC driver
// describes a column by its declared type alone, and SQLite bounds no value by it: a text or
// binary column without a declared length is described as 255 wide (a LONGBLOB even as a text),
// a VARCHAR(5) as 5 wide, a DECIMAL(5,2) as a text of 5 characters, a DATE as a date, an
// INTEGER as 32 bits, whatever the column holds. Read by that description, a longer value cut
// its row, and a whole number beyond 32 bits or a word in a number column arrived changed.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "column_description.h"

namespace vumo {

class DbConnection;
class QueryObject;

// Describes the columns of the read statement, as the driver described them on the statement
// described, anew where the reader is a SQLite file. A column declared as a long type without
// a length (its type's name holding BLOB, BIN, BYTEA or IMAGE: binary; TEXT, CLOB, MEMO or LONG:
// text) is long. The others are described by one pass over the statement's values through
// SQLite's own interface (with the files the reader attached): a text, binary or decimal
// column as wide as its longest value when that is wider than described (long when wider than
// a row set's buffer should be, 8,000 bytes); a whole number column as the narrowest whole
// number type, at least as wide as described, that takes its values, as a real number when it
// holds one, and a number, date or time column as a text when it holds a value no number,
// date or time of its description reads whole. A statement with parameters keeps the
// description, but a text column without a declared length goes as long; a statement SQLite's
// own interface cannot prepare (the driver's escape clauses, an in-memory database) keeps the
// driver's description but for the long types named. Returns the number of rows the pass
// read, none when no pass read them all.
std::optional<int64_t> describeSqliteColumnsByValues(DbConnection& reader, QueryObject& described,
                                                     const std::string& readStatement,
                                                     std::vector<ColumnDescription>& columns);

}  // namespace vumo
