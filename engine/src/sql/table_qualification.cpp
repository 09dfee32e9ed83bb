#include "sql/table_qualification.h"

#include "zelk/blank_trimming.h"
#include "zelk/engine_errors.h"
#include "zelk/sql_keyword_search.h"
#include "zelk/sql_lists.h"

#include "automation/vb_text.h"
#include "sqltext/alias_reference.h"

#include <vector>

namespace zelk {
namespace {

// The words that end a FROM list.
const std::vector<std::string> kFromListEnds = {"where", "group", "order", "having", "union", "limit"};

// A list that runs from after its start keyword up to one of its end words ("(" counts as a
// word too), or to the end of the statement.
struct TableList {
    std::string start;
    std::vector<std::string> ends;
};

std::size_t earliestKeyword(const std::string& text, std::size_t from, const std::vector<std::string>& words) {
    std::size_t earliest = 0;
    for (const std::string& word : words) {
        const std::size_t at = word == "(" ? automation::InStrB(from, text, "(") : FindSqlKeyword(from, text, word);
        if (at != 0 && (earliest == 0 || at < earliest)) earliest = at;
    }
    return earliest;
}

// "[alias]." before the item, and before the table after each JOIN in it; a subquery stays.
std::string qualifiedItem(const std::string& item, const std::string& qualifier) {
    if (item.empty() || item.front() == '(') return item;
    std::string result = qualifier + item;
    for (std::size_t join = FindSqlKeyword(1, result, "join"); join != 0;
         join = FindSqlKeyword(join + 4, result, "join")) {
        const std::size_t table = SkipBlanks(result, join + 4);
        if (table > result.size() || result[table - 1] == '(') continue;
        result.insert(table - 1, qualifier);
    }
    return result;
}

// Qualifies the items of the list that starts after the first start keyword; false when the
// statement has no such keyword.
bool qualifyList(std::string& statement, const TableList& list, const std::string& qualifier) {
    const std::size_t keyword = FindSqlKeyword(1, statement, list.start);
    if (keyword == 0) return false;
    const std::size_t listStart = keyword + list.start.size();
    std::size_t listEnd = list.ends.empty() ? 0 : earliestKeyword(statement, listStart, list.ends);
    if (listEnd == 0) listEnd = statement.size() + 1;
    std::vector<std::string> items;
    for (const std::string& item : SplitList(statement.substr(listStart - 1, listEnd - listStart), ","))
        items.push_back(qualifiedItem(item, qualifier));
    const std::string rest = statement.substr(listEnd - 1);
    statement = statement.substr(0, listStart - 1) + " " + automation::Join(items, ", ") +
                (rest.empty() || rest.starts_with("(") ? "" : " ") + rest;
    return true;
}

TableList fromList() { return {"from", kFromListEnds}; }

// The INTO list of an INSERT: up to VALUES or SELECT, or up to a column list before them.
TableList insertList(const std::string& statement) {
    const std::string end = FindSqlKeyword(1, statement, "values") != 0   ? "values"
                            : FindSqlKeyword(1, statement, "select") != 0 ? "select"
                                                                          : "";
    if (end.empty()) return {};
    const std::size_t endAt = FindSqlKeyword(1, statement, end);
    const std::size_t parenthesis = automation::InStrB(statement, "(");
    if (parenthesis != 0 && parenthesis < endAt) return {"into", {"("}};
    return {"into", {end}};
}

}  // namespace

void AddAliasToTables(std::string& statement, const std::string& alias) {
    const std::string qualifier = sqltext::aliasReference(alias);
    std::size_t position = 1;
    const std::string verb = automation::UCase(NextBlankToken(statement, position));
    if (verb == "SELECT") {
        if (qualifyList(statement, fromList(), qualifier)) qualifyList(statement, {"into", {"from"}}, qualifier);
    } else if (verb == "INSERT") {
        const TableList into = insertList(statement);
        if (into.start.empty()) return;
        qualifyList(statement, into, qualifier);
        if (const std::size_t select = FindSqlKeyword(1, statement, "select"); select != 0) {
            std::string query = statement.substr(select - 1);
            qualifyList(query, fromList(), qualifier);
            statement = statement.substr(0, select - 1) + query;
        }
    } else if (verb == "UPDATE") {
        qualifyList(statement, {"update", {"set"}}, qualifier);
    } else if (verb == "DELETE") {
        qualifyList(statement, fromList(), qualifier);
    } else if (verb == "CREATE") {
        qualifyList(statement, {"table", {"("}}, qualifier);
    } else if (verb == "DROP") {
        qualifyList(statement, {"table", {}}, qualifier);
    } else {
        RaiseTextError(verb + " statements cannot run on the file alias " + alias + ".");
    }
}

}  // namespace zelk
