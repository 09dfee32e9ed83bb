#include "records/single_table_query.h"

#include "automation/vb_text.h"
#include "zelk/sql_keyword_search.h"

namespace tarnwick {
namespace {

// The bracketed name before "]." in the text; "" when there is none.
std::string bracketedAlias(std::string_view text) {
    const std::size_t close = text.find("].");
    if (close == std::string_view::npos) return {};
    const std::size_t open = text.rfind('[', close);
    if (open == std::string_view::npos) return {};
    return automation::Trim(text.substr(open + 1, close - open - 1));
}

// Where the FROM part ends: at WHERE, or at a clause that follows the table without a
// condition (GROUP BY, HAVING, ORDER BY), or at the end.
std::size_t fromPartEnd(std::string_view statement, std::size_t start) {
    std::size_t end = statement.size() + 1;
    for (const char* clause : {"WHERE", "GROUP", "HAVING", "ORDER"}) {
        const std::size_t found = zelk::FindSqlKeywordAnyLength(start, statement, clause);
        if (found != 0 && found < end) end = found;
    }
    return end;
}

}  // namespace

bool ParseSingleTableQuery(const std::string& statement, std::string& alias, std::string& table) {
    alias.clear();
    table.clear();
    const std::size_t from = zelk::FindSqlKeywordAnyLength(1, statement, "FROM");
    if (from == 0) return false;
    const std::size_t start = from + 4;
    table = automation::Trim(std::string_view(statement).substr(start - 1, fromPartEnd(statement, start) - start));
    table = automation::Trim(automation::Replace(automation::Replace(table, "\r", " "), "\n", " "));
    if (table.find(',') != std::string::npos || zelk::FindSqlKeywordAnyLength(1, table, "JOIN") != 0) return false;

    const std::size_t colon = statement.find(':');
    alias = colon == std::string::npos ? bracketedAlias(statement) : automation::Trim(statement.substr(0, colon));
    if (alias.empty()) return false;
    const std::string tableAlias = bracketedAlias(table);
    return tableAlias.empty() || automation::equalsNoCase(tableAlias, alias);
}

}  // namespace tarnwick
