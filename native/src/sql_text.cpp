/*
 * Turns an INSERT, UPDATE or DELETE with ? markers into a SELECT that returns no row but names the
 * columns the markers feed. derivedDescribeQuery trims and lower-cases the statement and picks a
 * helper by its first word; the helper then cuts out table and columns by plain text search, which
 * matches keywords only because of that lower-casing. UPDATE and DELETE get their columns from
 * markerColumns, INSERT from its own column list. No state is kept between calls.
 */
#include "sql_text.h"

#include <algorithm>
#include <cctype>

#include "automation/vb_text.h"
#include "sqltext/scanner.h"
#include "text_copy.h"

namespace vumo {
namespace {

// Dots and square brackets count as part of a name, so that a qualified one such as [t].[id] is
// taken whole.
bool isNameCharacter(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.' || c == '[' || c == ']';
}

bool startsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

std::string selectNothing(std::string_view columns, std::string_view table) {
    return "select " + std::string(columns) + " from " + std::string(table) + " where 1=2";
}

// For "insert into t (a, b) values (?, ?)" the target is "t (a, b) ", which gives the columns "a,
// b" and the table t. Without a column list the query selects *; without the word "values" there
// is no query.
std::optional<std::string> insertDescribeQuery(std::string_view text) {
    const size_t values = text.find("values");
    if (values == text.npos) return std::nullopt;
    text = text.substr(0, values);
    const size_t into = text.find(" into ");
    if (into == text.npos) return std::nullopt;
    const std::string_view target = text.substr(into + 6);
    const size_t open = target.find('(');
    if (open == target.npos) return "select * from " + std::string(target) + " where 1=2";
    const size_t close = target.find(')', open);
    if (close == target.npos) return std::nullopt;
    return selectNothing(target.substr(open + 1, close - open - 1), target.substr(0, open));
}

std::optional<std::string> clauseDescribeQuery(std::string_view text, std::string_view lead,
                                               std::string_view clauseWord) {
    const size_t clause = text.find(clauseWord);
    if (clause == text.npos) return std::nullopt;
    // The search runs to the end of the statement, so "update t set a = ? where id = ?" gives "a,
    // id": the markers of the WHERE part count too.
    const std::optional<std::string> columns = markerColumns(text.substr(clause + clauseWord.size()));
    if (!columns) return std::nullopt;
    std::string_view table = sqltext::trimBlanks(text.substr(lead.size(), clause - lead.size()));
    if (startsWith(table, "from ")) table = sqltext::trimBlanks(table.substr(5));
    return selectNothing(*columns, table);
}

}  // namespace

bool isBlank(char c) { return std::isspace(static_cast<unsigned char>(c)) || c == '\r' || c == '\n' || c == '\t'; }

int countOutsideQuotes(std::string_view text, char c) {
    int count = 0;
    for (const sqltext::Token& token : sqltext::tokenize(text)) count += sqltext::isPunct(text, token, c) ? 1 : 0;
    return count;
}

std::optional<std::string> markerColumns(std::string_view clause) {
    std::string columns;
    for (size_t marker = clause.find('?'); marker != clause.npos; marker = clause.find('?', marker + 1)) {
        // Walks back from the marker over blanks, the equals sign, more blanks and then the name.
        // In "a >= ?" the character before = is >, so no name is found and the whole clause gives
        // none.
        size_t pos = marker;
        while (pos > 0 && isBlank(clause[pos - 1])) --pos;
        if (pos == 0 || clause[pos - 1] != '=') return std::nullopt;
        --pos;
        while (pos > 0 && isBlank(clause[pos - 1])) --pos;
        const size_t end = pos;
        while (pos > 0 && isNameCharacter(clause[pos - 1])) --pos;
        if (pos == end) return std::nullopt;
        if (!columns.empty()) columns += ", ";
        columns += clause.substr(pos, end - pos);
    }
    if (columns.empty()) return std::nullopt;
    return columns;
}

std::optional<std::string> derivedDescribeQuery(std::string_view statement) {
    const std::string lower = automation::LCase(sqltext::trimBlanks(statement));
    const std::string_view text = lower;
    if (startsWith(text, "insert ")) return insertDescribeQuery(text);
    if (startsWith(text, "delete ")) return clauseDescribeQuery(text, "delete ", " where ");
    if (startsWith(text, "update ")) return clauseDescribeQuery(text, "update ", " set ");
    return std::nullopt;
}

std::vector<std::string> splitTokens(std::string_view text, std::string_view delimiters) {
    std::vector<std::string> words;
    size_t pos = 0;
    while (pos < text.size()) {
        pos = text.find_first_not_of(delimiters, pos);
        if (pos == text.npos) break;
        // The last word has no delimiter after it; min turns npos into the text's end. As pos
        // stands on a non-delimiter, no word is empty.
        const size_t end = std::min(text.find_first_of(delimiters, pos), text.size());
        words.emplace_back(text.substr(pos, end - pos));
        pos = end;
    }
    return words;
}

}  // namespace vumo
