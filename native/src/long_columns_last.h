#pragma once
// Puts the long columns of a SELECT after the others, for drivers that read column data with
// SQLGetData only after all bound columns.

#include <sql.h>

#include <optional>
#include <string>
#include <vector>

namespace vumo {

class DbConnection;

struct ReorderedSelect {
    std::string text;
    std::vector<int> order;  // the described column number of each column of the new text
};

// The rewritten text, or none when the driver reads in any order, the statement has no long
// column, they are last already, or the select list cannot be matched to the columns. The
// statement handle is used to prepare and describe the text.
std::optional<ReorderedSelect> moveLongColumnsLast(DbConnection& connection, SQLHSTMT statement,
                                                   const std::string& text);

}  // namespace vumo
