#pragma once
// The select list of a query taken apart item by item, and the query's form that returns its
// columns without rows.

#include <string>
#include <string_view>
#include <vector>

namespace zelk {

// The position (1-based) of the first word at or after start, found as FindSqlKeyword finds
// it, that stands outside parentheses; 0 when there is none.
std::size_t TopLevelKeyword(const std::string& text, std::string_view word, std::size_t start);

// The items of a select list: the text cut at the commas that stand outside quoted text and
// parentheses (so "coalesce(a, 0)" stays one item), each trimmed.
std::vector<std::string> SplitSelectItems(std::string_view list);

// The item without its output name: "a AS x" and "a x" give "a"; an expression of several
// words without one ("a + b", "case ... end") stays whole.
std::string BareSelectItem(std::string_view item);

// The query with each select-list item bare and the keyword in capitals:
// "select a as x, b y from t" gives "SELECT a, b from t". Raises engine message 28 when the
// query has no SELECT ... FROM.
void BareSelectList(std::string& query);

// The query that returns the same columns without rows: the query up to the character before
// its WHERE (the whole query when it has none) followed by " where 1=2"; a query with a GROUP
// BY, ORDER BY, HAVING, LIMIT or UNION clause, which the cut would break, becomes
// "select * from (" + query + ") probe where 1=2". Clauses inside parentheses do not count;
// an alias prefix stays in front, a closing ";" goes.
std::string EmptyResultQuery(const std::string& query);

}  // namespace zelk
