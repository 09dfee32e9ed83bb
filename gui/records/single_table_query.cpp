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

}  // namespace

bool ParseSingleTableQuery(const std::string& statement, std::string& alias, std::string& table) {
    alias.clear();
    table.clear();
    const std::size_t from = zelk::FindSqlKeywordAnyLength(1, statement, "FROM");
    if (from == 0) return false;
    const std::size_t start = from + 4;
    const std::size_t where = zelk::FindSqlKeywordAnyLength(start, statement, "WHERE");
    const std::size_t end = where == 0 ? statement.size() + 1 : where;
    table = automation::Trim(std::string_view(statement).substr(start - 1, end - start));
    table = automation::Trim(automation::Replace(automation::Replace(table, "\r", " "), "\n", " "));
    if (table.find(',') != std::string::npos) return false;

    const std::size_t colon = statement.find(':');
    alias = colon == std::string::npos ? bracketedAlias(statement) : automation::Trim(statement.substr(0, colon));
    if (alias.empty()) return false;
    const std::string tableAlias = bracketedAlias(table);
    return tableAlias.empty() || automation::equalsNoCase(tableAlias, alias);
}

}  // namespace tarnwick
