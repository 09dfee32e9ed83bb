/*
 * Finds keywords, clauses and names in SQL text by scanning it from left to right, without a full
 * parse. The scanning loops step over quoted text, bracketed names and comments as one piece, so a
 * word inside one is not taken for SQL. The clause readers build on them: find a keyword, skip
 * blanks, read up to a stop character. Table names and the describing SELECT for a write come from
 * those readers. Results of type string_view point into the caller's text, which must outlive
 * them.
 */
#include "sql_clauses.h"

#include <cctype>

#include "automation/vb_text.h"
#include "sql_text.h"
#include "sqltext/scanner.h"
#include "text_copy.h"

namespace vumo {
namespace {

// The cast matters: isalnum is undefined for a negative char, which a non-ASCII byte can be.
bool isWordCharacter(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }
bool isAlnum(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }
// The last position of the quoted text, quoted or bracketed name or comment at pos, or pos when
// none begins there.
size_t quotedStretchLast(std::string_view text, size_t pos) {
    const size_t end = sqltext::quotedOrBracketedAt(text, pos).end;
    // The last position rather than the end, so that the calling loop's ++pos lands just behind
    // the stretch.
    return end == pos ? pos : end - 1;
}

bool opensQuotedStretch(std::string_view text, size_t pos) {
    return sqltext::quotedOrBracketedAt(text, pos).end != pos;
}

size_t skipBlanks(std::string_view text, size_t pos) {
    while (pos < text.size() && isBlank(text[pos])) ++pos;
    return pos;
}

// Matches the pattern at pos; the end of the match, or none.
size_t matchPatternAt(std::string_view text, std::string_view pattern, size_t pos) {
    for (char p : pattern) {
        // A blank in the pattern stands for any number of spaces, even none: " = ?" matches "=?"
        // as well as "  =  ?". Other characters must match exactly, case included.
        if (p == ' ') {
            while (pos < text.size() && text[pos] == ' ') ++pos;
        } else if (pos < text.size() && text[pos] == p) {
            ++pos;
        } else {
            return kNone;
        }
    }
    return pos;
}

}  // namespace

// The start must lie outside quoted text, or a closing quote would be taken for an opening one.
size_t findKeyword(std::string_view text, std::string_view word, size_t start) {
    if (word.empty() || word.size() > text.size()) return kNone;
    for (size_t pos = start; pos + word.size() <= text.size(); ++pos) {
        if (opensQuotedStretch(text, pos)) {
            pos = quotedStretchLast(text, pos);
            continue;
        }
        if (!automation::equalsNoCase(text.substr(pos, word.size()), word)) continue;
        const size_t end = pos + word.size();
        // Word boundaries are checked only at an end of the word that is a letter or digit. So
        // "from" is not found in "from_date", while "," is found between any two characters.
        if (isAlnum(word.front()) && pos > 0 && isWordCharacter(text[pos - 1])) continue;
        if (isAlnum(word.back()) && end < text.size() && isWordCharacter(text[end])) continue;
        return pos;
    }
    return kNone;
}

// The text's size when no stop follows. A blank inside "[my table]" does not end the word.
size_t wordEnd(std::string_view text, size_t start, std::string_view stops) {
    for (size_t pos = start; pos < text.size(); ++pos) {
        if (stops.find(text[pos]) != stops.npos) return pos;
        if (opensQuotedStretch(text, pos)) pos = quotedStretchLast(text, pos);
    }
    return text.size();
}

// Unlike findKeyword, this has no boundary check, so "union" is also found in "reunion"; callers
// that need a whole word put the blanks into it.
size_t findOutsideQuotes(std::string_view text, std::string_view word) {
    for (size_t pos = 0; pos < text.size(); ++pos) {
        if (opensQuotedStretch(text, pos)) {
            pos = quotedStretchLast(text, pos);
            continue;
        }
        if (pos + word.size() <= text.size() && automation::equalsNoCase(text.substr(pos, word.size()), word))
            return pos;
    }
    return kNone;
}

std::optional<TextMatch> findPattern(std::string_view text, std::string_view pattern, size_t from) {
    for (size_t pos = from; pos < text.size(); ++pos) {
        if (opensQuotedStretch(text, pos)) {
            pos = quotedStretchLast(text, pos);
            continue;
        }
        const size_t end = matchPatternAt(text, pattern, pos);
        if (end != kNone) return TextMatch{pos, end};
    }
    return std::nullopt;
}

// Nothing checks what follows the keyword: callers pass it with a trailing blank or test the next
// character themselves.
bool startsWithKeyword(std::string_view text, std::string_view keyword) {
    const size_t start = skipBlanks(text, 0);
    return text.size() - start >= keyword.size() &&
           automation::equalsNoCase(text.substr(start, keyword.size()), keyword);
}

// With an empty lead any statement is accepted. In "INSERT INTO t(a)" the keyword " INTO " is
// found at 6, the word starts at 12 and the stop "(" ends it, giving "t".
std::optional<std::string_view> clauseAfterKeyword(std::string_view text, std::string_view lead,
                                                   std::string_view keyword, std::string_view stops) {
    if (!lead.empty() && !startsWithKeyword(text, lead)) return std::nullopt;
    const size_t found = findOutsideQuotes(text, keyword);
    if (found == kNone) return std::nullopt;
    const size_t start = skipBlanks(text, found + keyword.size());
    const std::string_view word = text.substr(start, wordEnd(text, start, stops) - start);
    if (word.empty()) return std::nullopt;
    return word;
}

std::optional<std::string_view> wordBeforePattern(std::string_view text, std::string_view pattern,
                                                  std::string_view delimiters, size_t from, size_t& matchEnd) {
    const std::optional<TextMatch> match = findPattern(text, pattern, from);
    if (!match) return std::nullopt;
    // Set as soon as the pattern matches, even if no word turns out to stand before it.
    matchEnd = match->end;
    size_t end = match->start;
    while (end > from && isBlank(text[end - 1])) --end;
    // Read forwards, so that a quoted or bracketed name before the pattern stays one word.
    size_t start = from;
    // Each delimiter before the pattern moves the start behind it. In "UPDATE t SET a = ?" the
    // match starts at 14 and the start goes 0, 7, 9, 13, which leaves "a".
    for (size_t stop = wordEnd(text, start, delimiters); stop < end; stop = wordEnd(text, start, delimiters))
        start = stop + 1;
    if (start >= end) return std::nullopt;
    return text.substr(start, end - start);
}

std::optional<std::string> statementTableName(std::string_view statement) {
    struct Clause {
        std::string_view lead, keyword, stops;
    };
    // UPDATE has its table right after the verb, so the same word serves as lead and keyword.
    static constexpr Clause kClauses[] = {{"SELECT ", " FROM ", ", "},
                                          {"INSERT ", " INTO ", "( "},
                                          {"DELETE ", " FROM ", ", "},
                                          {"UPDATE ", "UPDATE ", ", "}};
    for (const Clause& clause : kClauses) {
        if (const auto word = clauseAfterKeyword(statement, clause.lead, clause.keyword, clause.stops))
            return std::string(*word);
    }
    return std::nullopt;
}

// The condition 1=2 holds for no row, so the query yields the columns' descriptions without any
// data.
std::optional<std::string> describeQueryForWrite(std::string_view statement) {
    auto describe = [](std::string_view columns, std::string_view table) {
        return "SELECT " + std::string(columns) + " FROM " + std::string(table) + " WHERE 1=2";
    };
    if (const auto table = clauseAfterKeyword(statement, "INSERT ", " INTO ", "( ")) {
        // The pointer difference is valid because the table's view lies within the statement.
        const size_t after =
            skipBlanks(statement, static_cast<size_t>(table->data() + table->size() - statement.data()));
        if (after < statement.size() && statement[after] == '(') {
            const auto columns = clauseAfterKeyword(statement, "INSERT ", "(", ")");
            return describe(columns ? *columns : std::string_view{}, *table);
        }
        return describe("*", *table);
    }
    std::optional<std::string_view> table = clauseAfterKeyword(statement, "UPDATE ", "UPDATE ", ", ");
    if (!table) table = clauseAfterKeyword(statement, "DELETE ", " FROM ", ", ");
    if (!table) return std::nullopt;
    std::string columns;
    size_t from = 0;
    size_t matchEnd = 0;
    // Columns come in the order of their markers, those of the WHERE clause included: "UPDATE t
    // SET a = ? WHERE id = ?" gives "SELECT a, id FROM t WHERE 1=2". Each search resumes behind
    // the last marker, so no column is taken twice.
    while (const auto column = wordBeforePattern(statement, " = ?", ",( ", from, matchEnd)) {
        if (!columns.empty()) columns += ", ";
        columns += *column;
        from = matchEnd;
    }
    return describe(columns, *table);
}

std::optional<SelectList> splitSelectList(std::string_view statement) {
    const size_t start = skipBlanks(statement, 0);
    if (!startsWithKeyword(statement, "SELECT") || start + 6 >= statement.size() || !isBlank(statement[start + 6]))
        return std::nullopt;
    const size_t from = findKeyword(statement, "FROM");
    if (from == kNone) return std::nullopt;
    const size_t listStart = skipBlanks(statement, start + 6);
    // Keeps the length computed below from wrapping around.
    if (listStart > from) return std::nullopt;
    const std::string_view list = statement.substr(listStart, from - listStart);
    SelectList select{from, {}};
    size_t itemStart = 0;
    for (;;) {
        const size_t comma = findKeyword(list, ",", itemStart);
        const size_t end = comma == kNone ? list.size() : comma;
        const size_t first = skipBlanks(list, itemStart);
        // Leading blanks are dropped and trailing ones stay: "SELECT a, b FROM t" gives "a" and "b
        // ". An empty list still gives one empty item.
        select.items.emplace_back(list.substr(std::min(first, end), end - std::min(first, end)));
        if (comma == kNone) break;
        itemStart = comma + 1;
    }
    return select;
}

}  // namespace vumo
