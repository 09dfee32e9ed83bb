#pragma once
// Whether a statement reads exactly one table, and which: the record tools edit or browse a
// result only when they can name its table and alias.

#include <string>
#include <string_view>

namespace tarnwick {

// True when the statement reads one table of one alias. The alias is the text before the first
// colon, trimmed, or, without a colon, the bracketed name before the first "]."; the FROM part
// runs from FROM to WHERE (or GROUP BY, HAVING, ORDER BY, or the end). A FROM part written
// "[alias].table" names its alias, which must be the same (compared without regard to case);
// the table is the first name of the FROM part without that prefix ("emp e" gives emp, a
// double-quoted name keeps its quotes, owner.table keeps its owner). False without FROM, for
// a list, a JOIN, a UNION or a sub-select in FROM, and without an alias; both outputs are then
// empty.
bool ParseSingleTableQuery(const std::string& statement, std::string& alias, std::string& table);

// The trimmed text up to its first blank; a text that begins with a double quote, up to and
// including the next one.
std::string FirstNameToken(std::string_view text);

}  // namespace tarnwick
