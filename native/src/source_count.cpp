#include "source_count.h"

#include <sqlext.h>

#include <algorithm>

#include "automation/vb_text.h"
#include "db_connection.h"
#include "sql_clauses.h"
#include "text_copy.h"
#include "vumo_error.h"

namespace vumo {
namespace {

// Parenthesis depth at a position, quoted parts skipped.
int depthAt(std::string_view text, size_t position) {
    int depth = 0;
    char quote = 0;
    for (size_t i = 0; i < position && i < text.size(); ++i) {
        const char c = text[i];
        if (quote != 0) {
            if (c == quote) quote = 0;
        } else if (c == '\'' || c == '"') {
            quote = c;
        } else if (c == '(') {
            ++depth;
        } else if (c == ')') {
            --depth;
        }
    }
    return depth;
}

// The start of the statement's own ORDER BY clause (not one inside parentheses), if any.
size_t finalOrderBy(std::string_view text) {
    size_t found = kNone;
    for (size_t at = findKeyword(text, "order"); at != kNone; at = findKeyword(text, "order", at + 5)) {
        const std::optional<TextMatch> by = findPattern(text, " by", at + 5);
        const bool followedByBy = by && by->start == at + 5 && by->end > at + 6;
        if (followedByBy && depthAt(text, at) == 0) found = at;
    }
    return found;
}

// Where "select " and the first " from " after the keyword's length stand in the lower-cased
// statement, when it has both.
struct SelectAndFrom {
    size_t select;
    size_t from;
};

std::optional<SelectAndFrom> findSelectAndFrom(const std::string& lower) {
    const size_t select = lower.find("select ");
    if (select == std::string::npos) return std::nullopt;
    const size_t from = lower.size() > 7 ? lower.find(" from ", 7) : std::string::npos;
    if (from == std::string::npos) return std::nullopt;
    return SelectAndFrom{select, from};
}

}  // namespace

std::optional<std::string> buildCountStatement(std::string_view statement) {
    const std::string lower = automation::LCase(statement);
    const std::optional<SelectAndFrom> parts = findSelectAndFrom(lower);
    if (!parts) return std::nullopt;
    const size_t from = parts->from;
    std::string_view clause = statement.substr(from);
    // Keywords are found in the lower-cased text ("ORDER BY" as "order by"); the clause keeps
    // the statement's own spelling.
    const size_t orderBy = finalOrderBy(std::string_view(lower).substr(from));
    if (orderBy != kNone) clause = clause.substr(0, orderBy);
    return "select count(*) " + std::string(clause);
}

bool countsEveryRowRead(std::string_view statement) {
    const std::string lower = automation::LCase(statement);
    const std::optional<SelectAndFrom> parts = findSelectAndFrom(lower);
    if (!parts) return false;
    const auto [select, from] = *parts;
    if (lower.find_first_not_of(" \t\r\n") != select || from < select + 7) return false;
    // A function in the select list may be an aggregate (one row of many) or a window, and a
    // subquery or quoted text there may hold the " from " the count statement starts at.
    if (std::string_view(statement).substr(select + 7, from - select - 7).find_first_of("(\"'`[") != kNone)
        return false;
    for (const std::string_view word : {"distinct", "group", "having", "limit", "union", "intersect", "except"}) {
        if (findKeyword(statement, word) != kNone) return false;
    }
    return true;
}

std::optional<int32_t> countSourceRows(DbConnection& connection, const std::string& statement) {
    if (findOutsideQuotes(statement, "union") != kNone) return std::nullopt;
    const std::optional<std::string> countText = buildCountStatement(statement);
    if (!countText) raiseError(ErrorCode::SqlError);
    std::unique_ptr<QueryObject> counter = connection.newStatement();
    const SQLRETURN executed = counter->execDirectCommitted(*countText);
    if (executed < 0) raiseError(ErrorCode::SqlError);
    SQLINTEGER count = 0;
    SQLLEN indicator = 0;
    counter->check(SQLBindCol(counter->handle(), 1, SQL_C_SLONG, &count, 0, &indicator), "SQLBindCol");
    if (counter->check(SQLFetch(counter->handle()), "SQLFetch") == SQL_NO_DATA || indicator == SQL_NULL_DATA) return 0;
    return count;
}

}  // namespace vumo
