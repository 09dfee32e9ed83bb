/*
 * Recognises CREATE statements for stored programs and rewrites chosen columns of a SELECT. The
 * first job reads tokens one after another through a shared position, so the order of the calls is
 * the grammar. The second cuts the select list out by position, rebuilds its items and puts the
 * untouched rest of the statement behind them.
 */
#include "sql/sql_statement_kinds.h"

#include "zelk/sql_alias_prefixes.h"

#include "zelk/blank_trimming.h"
#include "zelk/sql_keyword_search.h"
#include "zelk/sql_lists.h"

#include "automation/vb_number.h"
#include "automation/vb_text.h"

#include <map>

namespace zelk {

using automation::equalsNoCase;

bool IsStoredProgramDdl(std::string_view statement) {
    // Only a leading alias prefix is skipped: the body of a function may hold colons of its own.
    const std::string text = StripAliasPrefix(statement);
    std::size_t position = SkipComments(text, 1);
    if (!equalsNoCase(NextBlankToken(text, position), "create")) return false;
    std::string word = NextBlankToken(text, position);
    if (equalsNoCase(word, "or")) {
        if (!equalsNoCase(NextBlankToken(text, position), "replace")) return false;
        word = NextBlankToken(text, position);
    }
    // Cuts a parenthesis written directly against the word; without one, find gives npos and the
    // whole word stays.
    word = word.substr(0, word.find('('));
    return equalsNoCase(word, "function") || equalsNoCase(word, "procedure") || equalsNoCase(word, "package");
}

namespace {

// Column position -> name, from the texts "position name".
std::map<long, std::string> clobNamesByPosition(const automation::Collection& clobColumns) {
    std::map<long, std::string> names;
    for (const automation::Variant& entry : clobColumns) {
        const std::string text = entry.textOrEmpty();
        std::size_t blank = text.find(' ');
        // "3 NOTES" maps 3 to "NOTES". An entry without a blank gets an empty name, and a repeated
        // position keeps the later name.
        names[static_cast<long>(automation::Val(text))] = blank == std::string::npos ? "" : text.substr(blank + 1);
    }
    return names;
}

}  // namespace

void RewriteDb2ClobSelect(std::string& statement, const automation::Collection& clobColumns) {
    const std::string trimmed = TrimBlankChars(statement);
    // The length check comes first because trimmed[6] is read last.
    if (trimmed.size() < 7 || !equalsNoCase(trimmed.substr(0, 6), "SELECT") || trimmed[6] != ' ') return;
    const std::size_t from = FindSqlKeyword(1, trimmed, " FROM ");
    if (from == 0) return;
    const std::size_t listEnd = from - 1;  // 0-based position of the blank before FROM
    // In "SELECT a FROM t" listEnd is 8 and the list is the one character at 7. In "SELECT FROM t"
    // listEnd is 6, and without the check the subtraction would wrap.
    const std::string selectList = listEnd > 7 ? trimmed.substr(7, listEnd - 7) : std::string();
    const automation::Collection items = SplitQuoted(selectList, ",");
    const std::map<long, std::string> clobNames = clobNamesByPosition(clobColumns);

    std::vector<std::string> rebuilt;
    long position = 0;
    for (const automation::Variant& item : items) {
        std::string text = item.textOrEmpty();
        // position is raised before the lookup because the column positions count from 1.
        auto clob = clobNames.find(++position);
        if (clob != clobNames.end()) {
            const std::string column = TrimBlankChars(text);
            // Only the text up to the first blank goes into VARCHAR, so an alias is dropped:
            // "NOTES N" with the name "NOTES" becomes "VARCHAR(NOTES) IBMCLOB_NOTES".
            text = "VARCHAR(" + column.substr(0, column.find(' ')) + ") IBMCLOB_" + clob->second;
        }
        rebuilt.push_back(std::move(text));
    }
    statement = "SELECT " + automation::Join(rebuilt, ", ") + trimmed.substr(listEnd);
}

}  // namespace zelk
