#pragma once
// A plain INSERT: "INSERT INTO table [(column, ...)] VALUES (?, ...)" with nothing but
// parameter markers in its one row of values. Such a statement can carry many rows at once,
// as a multi-row INSERT or as a COPY into the same columns.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace vumo {

struct PlainInsert {
    std::string table;                   // as written: bare, quoted or qualified
    std::optional<std::string> columns;  // the column list as written, without its parentheses
    size_t markers = 0;
    std::string head;                    // the text before the row of markers
    std::string row;                     // the row of markers as written, with its parentheses

    // The same INSERT with rows rows of markers.
    std::string withRows(int rows) const;
};

// None for any other statement (other clauses, expressions or literals among the values,
// several rows, text after the values).
std::optional<PlainInsert> parsePlainInsert(std::string_view statement);

}  // namespace vumo
