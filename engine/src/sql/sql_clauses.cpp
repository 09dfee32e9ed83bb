/*
 * Cuts SQL statements apart by the 1-based positions of their keywords and returns trimmed pieces
 * of text. The clause cutter is the base: the target table lookup picks the keyword pair that
 * suits the statement's first word and passes the positions found back to its caller, who can cut
 * the statement again at them. The remaining functions work on the pieces, splitting assignments,
 * gathering the column names that follow a qualifier and naming list items. Nothing is kept
 * between calls.
 */
#include "sql/sql_clauses.h"

#include "sql/literal_placeholders.h"
#include "zelk/blank_trimming.h"
#include "zelk/engine_errors.h"
#include "zelk/sql_char_classes.h"
#include "zelk/sql_keyword_search.h"
#include "zelk/sql_lists.h"

#include "automation/runtime_errors.h"
#include "automation/vb_text.h"

#include <algorithm>

namespace zelk {

using automation::InStrB;

// Positions are set only once both words are found, so a zero startPos tells a missing clause from
// an empty one. For "update t set a=1" with "update" and "set", a is 1, b is 7 and c is 10; the
// three characters from index 6 trim to "t".
std::string ExtractClause(std::string_view text, std::string_view startWord, std::string_view endWord,
                          std::size_t& startPos, std::size_t& endPos) {
    startPos = endPos = 0;
    std::size_t a = FindSqlKeyword(1, text, startWord);
    if (a == 0) return {};
    std::size_t b = a + startWord.size();
    if (endWord.empty()) {
        startPos = a;
        endPos = text.size() + 1;
        return TrimBlankChars(automation::MidB(text, b));
    }
    std::size_t c = FindSqlKeyword(b, text, endWord);
    if (c == 0) return {};
    startPos = a;
    endPos = c;
    return TrimBlankChars(text.substr(b - 1, c - b));
}

// Searching from 6 starts at the last letter of "select" or "insert", past any earlier text. What
// stands between the keywords is returned whole, so "insert into t (a, b) values" gives "t (a,
// b)".
std::string ExtractTargetTable(std::string_view statement, std::size_t& startPos, std::size_t& endPos) {
    if (StartsWithWord(statement, "select")) {
        if (FindSqlKeyword(6, statement, "into") == 0) RaiseEngineError(46);
        return ExtractClause(statement, "into", "from", startPos, endPos);
    }
    if (StartsWithWord(statement, "insert")) {
        if (FindSqlKeyword(6, statement, "into") == 0) RaiseEngineError(46);
        std::string table = ExtractClause(statement, "into", "values", startPos, endPos);
        // A failed try for "values" has reset both positions to 0; this second try sets them anew
        // for the "insert ... select" form.
        if (table.empty()) table = ExtractClause(statement, "into", "select", startPos, endPos);
        return table;
    }
    if (StartsWithWord(statement, "update")) return ExtractClause(statement, "update", "set", startPos, endPos);
    return {};
}

// The two lists stay parallel: the nth value belongs to the nth column. Only the first "=" of a
// part divides it, so "a = b=c" gives column "a" and value "b=c". An error leaves the parts
// handled so far in the outputs.
std::size_t SplitSetClause(std::string_view setText, std::string& columns, std::string& values) {
    const std::vector<std::string> parts = SplitList(setText, ",");
    columns.clear();
    values.clear();
    for (const std::string& part : parts) {
        std::size_t eq = part.find('=');
        if (eq == std::string::npos) RaiseEngineError(50);
        AppendItem(columns, TrimBlankChars(std::string_view(part).substr(0, eq)), ", ");
        AppendItem(values, TrimBlankChars(std::string_view(part).substr(eq + 1)), ", ");
    }
    return parts.size();
}

std::string CollectTableColumns(std::string_view text, std::string_view alias, std::size_t start) {
    if (start == 0) automation::raiseRuntimeError(automation::vb_error::kInvalidProcedureCall);
    const std::string qualifier = std::string(alias) + ".";
    std::vector<std::string> names;
    // Each round resumes at position, beyond the qualifier just matched, so the same occurrence is
    // not found twice. Names are compared exactly here, so "Id" and "id" both stay in the list.
    for (std::size_t at = InStrB(start, text, qualifier); at != 0; at = InStrB(start, text, qualifier)) {
        std::size_t position = at + qualifier.size();
        std::string name = NextWord(text, position);
        if (!name.empty() && std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
        start = position;
    }
    return FillListTemplate("$1", names, ", ");
}

namespace {

// The name that begins at position (from 1): "[" to "]", "`" to "`", a quoted name set aside as
// a literal's placeholder, or a bare word; empty when none begins there.
std::string columnNameAt(std::string_view text, std::size_t position) {
    if (position > text.size()) return {};
    const char first = text[position - 1];
    const char close = first == '[' ? ']' : (first == kLiteralMarker ? kLiteralEnd : (first == '`' ? '`' : '\0'));
    if (close == '\0') return NextWord(text, position);
    // As position counts from 1, using it as an index starts the search just after the opening
    // mark. For "[ab]" at 1, end is 3 and the length 3 - 1 + 2 = 4 keeps both brackets. A name
    // that is never closed gives empty text.
    const std::size_t end = text.find(close, position);
    return end == std::string_view::npos ? std::string() : std::string(text.substr(position - 1, end - position + 2));
}

}  // namespace

std::vector<std::string> CollectQualifiedColumns(std::string_view text, std::string_view qualifier, std::size_t start) {
    std::vector<std::string> names;
    const std::string mark = std::string(qualifier) + ".";
    for (std::size_t at = InStrB(start, text, mark, automation::CompareMethod::Text); at != 0;
         at = InStrB(at + 1, text, mark, automation::CompareMethod::Text)) {
        // text[at - 2] is the character before the match. In "xn.id" the mark "n." matches at 2
        // and the "x" before it rejects the match; at 1 there is nothing before to look at.
        if (at > 1 && isIdentChar(text[at - 2])) continue;
        const std::string name = columnNameAt(text, at + mark.size());
        const bool known = std::any_of(names.begin(), names.end(),
                                       [&](const std::string& seen) { return automation::equalsNoCase(seen, name); });
        if (!name.empty() && !known) names.push_back(name);
    }
    return names;
}

// The name is what follows the first blank, counted from "as" when there is one. In "t.a as x" the
// "as" is at 5, the blank at 7 and the name starts at 8. An item without a blank is returned
// whole, so "t.a" stays "t.a".
std::string SelectItemName(std::string_view item) {
    const std::string trimmed = TrimBlankChars(item);
    std::size_t from = FindSqlKeyword(1, trimmed, "as");
    std::size_t blank = InStrB(from == 0 ? 1 : from, trimmed, " ");
    if (blank == 0) return automation::LCase(trimmed);
    return automation::LCase(TrimBlankChars(automation::MidB(trimmed, blank + 1)));
}

}  // namespace zelk
