#pragma once
// Counting a transfer's source rows before it starts.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vumo {

class DbConnection;

// "select count(*) FROM-CLAUSE" for a read statement: the text from its first " from " (after
// "select ") to the end, without a final ORDER BY, which a count cannot take on every server.
// None when the statement has no "select " or no " from " after it.
std::optional<std::string> buildCountStatement(std::string_view statement);

// Whether the count statement of a read statement counts just the rows the statement reads,
// as far as its text tells: a SELECT whose select list holds no function, subquery or quoted
// text, without DISTINCT, GROUP BY, HAVING, LIMIT or a compound (UNION, INTERSECT, EXCEPT)
// anywhere in it. False for any other.
bool countsEveryRowRead(std::string_view statement);

// The number of rows the statement reads; none when it is not counted (it holds "union"
// outside quotes, in any case, also inside a longer word). Raises -5 when no count statement
// can be built or the count fails.
std::optional<int32_t> countSourceRows(DbConnection& connection, const std::string& statement);

}  // namespace vumo
