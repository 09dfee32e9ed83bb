#pragma once
// The bare table names of a statement written for one file alias, given that alias's
// "[alias]." qualifier so that the external-reference rewriting reaches them.

#include <string>

namespace zelk {

// Qualifies, by the statement's verb, the tables of: SELECT (the FROM list up to WHERE,
// GROUP BY, ORDER BY, HAVING, UNION or LIMIT, each joined table included, and the INTO
// table), INSERT (the INTO table; for INSERT ... SELECT the SELECT as well), UPDATE (the
// tables before SET), DELETE (the FROM list), CREATE TABLE and DROP TABLE. The statement
// carries no alias prefix. Another verb raises engine message 43: such a statement cannot be
// sent to a file.
void AddAliasToTables(std::string& statement, const std::string& alias);

}  // namespace zelk
