/*
 * Decides whether a statement reads one table under one alias, and turns the answer into a query
 * window's edit state and the record tools' refusal texts. parseSingleTable finds the alias, cuts
 * out the FROM part by keyword search and leaves the table name to FirstNameToken.
 * NoteEditableResult keeps the outcome in the query text itself: empty without a recordset,
 * kOnlyBrowse when the parse fails, otherwise unchanged. The refusal functions read that text, so
 * they rely on it having been noted for the same result.
 */
#include "common/helpers/single_table_query.h"

#include "ado/recordset.h"
#include "automation/variant.h"
#include "automation/vb_text.h"
#include "sqltext/scanner.h"
#include "zelk/sql_keyword_search.h"

namespace tarnwick {
namespace {

// The bracketed name before "]." in the text; "" when there is none.
std::string bracketedAlias(std::string_view text) {
    // Searching backwards from the close finds the nearest "[": "SELECT [Main].id" gives Main.
    const std::size_t close = text.find("].");
    if (close == std::string_view::npos) return {};
    const std::size_t open = text.rfind('[', close);
    if (open == std::string_view::npos) return {};
    return automation::Trim(text.substr(open + 1, close - open - 1));
}

// Where the FROM part ends: at WHERE, or at a clause that follows the table without a
// condition (GROUP BY, HAVING, ORDER BY), or at the end.
std::size_t fromPartEnd(std::string_view statement, std::size_t start) {
    // Positions count from 1, so one past the last character stands for the end of the text. The
    // earliest clause found wins, whatever its place in the list.
    std::size_t end = statement.size() + 1;
    for (const char* clause : {"WHERE", "GROUP", "HAVING", "ORDER"}) {
        const std::size_t found = zelk::FindSqlKeywordAnyLength(start, statement, clause);
        if (found != 0 && found < end) end = found;
    }
    return end;
}

bool hasKeyword(std::string_view text, const char* word) { return zelk::FindSqlKeywordAnyLength(1, text, word) != 0; }

// Several tables: a list, a join, a union, or a sub-select in place of the table.
bool readsSeveralTables(std::string_view rest, std::string_view fromText) {
    // UNION is looked for in the whole rest because the FROM part may stop before it, as in "FROM
    // a WHERE x = 1 UNION ...". The other tests read the FROM part alone, so commas in the select
    // list and a sub-select in WHERE do not count.
    return fromText.find(',') != std::string_view::npos || hasKeyword(fromText, "JOIN") || hasKeyword(rest, "UNION") ||
           fromText.starts_with("(") || hasKeyword(fromText, "SELECT");
}

bool parseSingleTable(const std::string& statement, std::string& alias, std::string& table) {
    // Each line break becomes a blank, so words on separate lines stay apart.
    const std::string text = automation::Replace(automation::Replace(statement, "\r", " "), "\n", " ");
    std::string rest = text;
    const std::size_t colon = text.find(':');
    if (colon != std::string::npos) {
        alias = automation::Trim(std::string_view(text).substr(0, colon));
        rest = automation::Trim(std::string_view(text).substr(colon + 1));
    } else {
        alias = bracketedAlias(text);
        if (alias.empty()) return false;
    }

    const std::size_t from = zelk::FindSqlKeywordAnyLength(1, rest, "FROM");
    if (from == 0) return false;
    // The 1-based position just past FROM. In "SELECT * FROM emp" FROM is at 10, start is 14 and
    // the end is 18, so the four characters " emp" are cut out and trimmed.
    const std::size_t start = from + 4;
    const std::string fromText =
        automation::Trim(std::string_view(rest).substr(start - 1, fromPartEnd(rest, start) - start));
    if (fromText.empty() || readsSeveralTables(rest, fromText)) return false;

    std::string_view tablePart = fromText;
    // Brackets without a dot, as in "[Order Lines]", are the table's own name and not an alias.
    if (fromText.starts_with('[') && fromText.find('.') != std::string::npos) {
        const std::size_t close = fromText.find("].");
        if (close == std::string::npos) return false;
        const std::string fromAlias = automation::Trim(std::string_view(fromText).substr(1, close - 1));
        if (!alias.empty() && !automation::equalsNoCase(fromAlias, alias)) return false;
        // The alias is empty here only when nothing stood before the colon, as in ": SELECT * FROM
        // [Main].emp"; the prefix then supplies it.
        if (alias.empty()) alias = fromAlias;
        tablePart = std::string_view(fromText).substr(close + 2);
    }
    if (alias.empty()) return false;
    table = FirstNameToken(tablePart);
    return !table.empty();
}

}  // namespace

std::string FirstNameToken(std::string_view text) {
    const std::string trimmed = automation::Trim(text);
    // parts ("...", `...`, [...] or plain words) joined by dots, as the statement wrote them
    std::size_t end = 0;
    // Takes a name part and a dot in turn. The end moves only past a part, so "owner." gives
    // owner, "owner.emp e" gives owner.emp, and a text that begins with neither a word nor a
    // quoted name gives "".
    bool partNext = true;
    for (const sqltext::Token& token : sqltext::tokenize(trimmed)) {
        const bool part = token.kind == sqltext::TokenKind::Word || token.kind == sqltext::TokenKind::QuotedName ||
                          token.kind == sqltext::TokenKind::Bracket;
        if (partNext && part) {
            end = token.end;
            partNext = false;
        } else if (!partNext && sqltext::isPunct(trimmed, token, '.')) {
            partNext = true;
        } else {
            break;
        }
    }
    return trimmed.substr(0, end);
}

// Works on local strings, so a failure after the alias was found still leaves both outputs empty.
// The statement must not be the same string as either output, since they are cleared before it is
// read.
bool ParseSingleTableQuery(const std::string& statement, std::string& alias, std::string& table) {
    alias.clear();
    table.clear();
    std::string foundAlias;
    std::string foundTable;
    if (!parseSingleTable(statement, foundAlias, foundTable)) return false;
    alias = std::move(foundAlias);
    table = std::move(foundTable);
    return true;
}

// The type is tested first, so a recordset is asked for only from an object reference.
bool IsRecordsetResult(const automation::Variant& result) {
    return result.type() == automation::VarType::Object && result.object<ado::Recordset>();
}

// An empty query is enough to make both refusal functions refuse.
void NoteEditableResult(bool recordset, std::string& query, std::string& alias, std::string& table) {
    if (!recordset)
        query.clear();
    else if (!ParseSingleTableQuery(query, alias, table))
        query = kOnlyBrowse;
}

std::string RecordEditorRefusal(bool gridShowsResult, const std::string& query) {
    if (!gridShowsResult || query.empty()) return "ZiRaDuviza cannot be used for this case";
    if (query == kOnlyBrowse) return "ZiRaDuviza cannot be used to edit data from multiple tables or views";
    return {};
}

std::string RecordBrowserRefusal(bool gridShowsResult, const std::string& query, const ado::Recordset* rows) {
    if (!gridShowsResult || query.empty()) return "Record Browser cannot be used for this case";
    // In ADO, bof and eof both true means no rows; one alone only says that the cursor stands
    // before the first row or after the last.
    if (!rows || (rows->bof() && rows->eof())) return "Recordset is empty";
    return {};
}

}  // namespace tarnwick
