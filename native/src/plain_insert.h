#pragma once
// A plain INSERT: "INSERT INTO table [(column, ...)] VALUES (?, ...)" with nothing but
// parameter markers in its one row of values. Such a statement can carry many rows at once,
// as a multi-row INSERT or as a COPY into the same columns. A plain UPDATE: "UPDATE table
// SET column = ?, ... WHERE column = ? AND ..." with nothing but markers compared with
// columns; a whole row set of such updates can be staged and applied as one joined UPDATE.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vumo {

struct PlainInsert {
    std::string table;                   // as written: bare, quoted or qualified
    std::optional<std::string> columns;  // the column list as written, without its parentheses
    size_t markers = 0;
    std::string head;  // the text before the row of markers
    std::string row;   // the row of markers as written, with its parentheses

    // The same INSERT with rows rows of markers.
    std::string withRows(int rows) const;
};

// None for any other statement (other clauses, expressions or literals among the values,
// several rows, text after the values).
std::optional<PlainInsert> parsePlainInsert(std::string_view statement);

struct PlainUpdate {
    std::string table;                    // as written: bare, quoted or qualified
    std::vector<std::string> setColumns;  // as written, in marker order
    std::vector<std::string> keyColumns;  // as written, in marker order (after the SET markers)
};

// None for any other statement (expressions, literals, OR, or text after the conditions); a
// column may appear once.
std::optional<PlainUpdate> parsePlainUpdate(std::string_view statement);

// The conditions that end a statement after its last WHERE: "column = ? AND ..." with nothing
// but markers compared with columns, or the same between parentheses ("UPDATE ... WHERE k = ?",
// "DELETE FROM t WHERE k = ? AND m = ?", "SELECT ... FROM t WHERE(k = ?)").
struct KeyConditions {
    size_t start = 0;                  // where the text after WHERE begins
    size_t markersBefore = 0;          // the markers before WHERE (outside quotes)
    std::vector<std::string> columns;  // as written, in marker order
    bool parenthesised = false;
};
std::optional<KeyConditions> parseKeyConditions(std::string_view statement);

// An UPDATE or DELETE that ends in key conditions: each execution writes the row of one key.
bool isKeyedWrite(std::string_view statement);

}  // namespace vumo
