#pragma once
// Whether a statement reads exactly one table, and which: the record tools edit or browse a
// result only when they can name its table and alias.

#include <string>

namespace tarnwick {

// True when the statement reads one table. The alias is the text before the first colon,
// trimmed, or, without a colon, the bracketed name before "]."; the table is the text between
// FROM and WHERE (or GROUP BY, HAVING, ORDER BY, or the end), trimmed, and a table written as
// "[alias].table" must name the same alias (compared without regard to case). False without
// FROM, with a comma or a JOIN in the FROM part, without an alias, or with another bracketed
// alias. Both outputs are emptied first and
// may be partly filled when the result is false.
bool ParseSingleTableQuery(const std::string& statement, std::string& alias, std::string& table);

}  // namespace tarnwick
