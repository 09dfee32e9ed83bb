/*
 * Rewrites SQL forms of the Jet dialect into ones that SQLite accepts. A statement passes through
 * three steps: calls of reserved function names are renamed, a leading SELECT ... INTO becomes
 * CREATE TABLE ... AS, and TOP n becomes LIMIT n until none is left. The steps work on tokens and
 * cut the text at token offsets. Since a rewrite makes those offsets stale, each step, and each
 * TOP conversion, tokenizes the text afresh.
 */
#include "jet/jet_forms.h"

#include "automation/vb_text.h"
#include "jet/error.h"
#include "sql_scanner.h"

#include <algorithm>
#include <array>

namespace jet {
namespace {

using sql::Token;
using sql::TokenKind;

// An empty text is refused explicitly, since all_of is true for an empty range.
bool isAllDigits(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// IsNull(x), Left(s, n) and Right(s, n) cannot be parsed by SQLite (the words are keywords
// there), so their calls go to the extension's jet_ names.
std::string renameReservedFunctions(const std::string& text) {
    static constexpr std::array<std::string_view, 3> reserved{"isnull", "left", "right"};
    const auto tokens = sql::tokenize(text);
    std::string out;
    out.reserve(text.size() + 16);
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const Token& token = tokens[i];
        const std::string_view written = sql::textOf(text, token);
        const bool candidate = token.kind == TokenKind::Word &&
                               std::any_of(reserved.begin(), reserved.end(),
                                           [&](std::string_view w) { return automation::equalsNoCase(written, w); });
        if (candidate) {
            const std::size_t next = sql::nextSignificant(tokens, i);
            const std::size_t previous = sql::previousSignificant(tokens, i);
            // The bracket tells a call from the keyword: "Left(a, 2)" becomes "jet_left(a, 2)",
            // while "a LEFT JOIN b" stays. A name after a dot belongs to a qualifier and is kept.
            const bool isCall = next < tokens.size() && sql::isPunct(text, tokens[next], '(');
            const bool isQualified = previous < tokens.size() && sql::isPunct(text, tokens[previous], '.');
            if (isCall && !isQualified) {
                out += "jet_" + automation::LCase(written);
                continue;
            }
        }
        // All other tokens are written back as they were, so the rest of the statement keeps its
        // spelling.
        out += written;
    }
    return out;
}

// Where the SELECT that starts at token `from` ends: before a ")" or ";" that closes its
// level, before a compound operator of its level, or at the end of the text.
struct SelectEnd {
    std::size_t offset;
    bool beforeCompound;
};

// Brackets opened after `from` are skipped with all they hold, so a UNION in a subquery does not
// end the outer SELECT. If `from` is past the last token, the end of the text is returned.
SelectEnd findSelectEnd(std::string_view text, const std::vector<Token>& tokens, std::size_t from) {
    int depth = 0;
    for (std::size_t i = from; i < tokens.size(); ++i) {
        const Token& token = tokens[i];
        if (sql::isPunct(text, token, '(')) {
            ++depth;
        } else if (sql::isPunct(text, token, ')')) {
            // A ")" without its "(" in this range closes the subquery that contains the SELECT.
            if (depth == 0) return {token.begin, false};
            --depth;
        } else if (depth == 0) {
            if (sql::isPunct(text, token, ';')) return {token.begin, false};
            if (sql::isWord(text, token, "union") || sql::isWord(text, token, "except") ||
                sql::isWord(text, token, "intersect"))
                return {token.begin, true};
        }
    }
    return {text.size(), false};
}

std::string convertSelectInto(const std::string& text) {
    const auto tokens = sql::tokenize(text);
    // The index wraps to the position before the first token, so the search can return token 0.
    const std::size_t select = sql::nextSignificant(tokens, static_cast<std::size_t>(-1));
    if (select >= tokens.size() || !sql::isWord(text, tokens[select], "select")) return text;
    int depth = 0;
    std::size_t into = tokens.size();
    std::size_t from = tokens.size();
    for (std::size_t i = select + 1; i < tokens.size(); ++i) {
        const Token& token = tokens[i];
        if (sql::isPunct(text, token, '('))
            ++depth;
        else if (sql::isPunct(text, token, ')'))
            --depth;
        else if (depth == 0 && into == tokens.size()) {
            // INTO has to stand before FROM at the outer level; reaching FROM or UNION first means
            // there is nothing to convert.
            if (sql::isWord(text, token, "from") || sql::isWord(text, token, "union")) return text;
            if (sql::isWord(text, token, "into")) into = i;
        } else if (depth == 0 && (sql::isWord(text, token, "from") || sql::isPunct(text, token, ';'))) {
            from = i;
            break;
        }
    }
    if (into == tokens.size()) return text;
    // The target is all that stands between INTO and FROM or ";", or the end of the text when
    // neither follows.
    const std::size_t targetEnd = from < tokens.size() ? tokens[from].begin : text.size();
    const std::string_view target =
        sql::trimBlanks(std::string_view(text).substr(tokens[into].end, targetEnd - tokens[into].end));
    if (target.empty()) throw Error("SELECT ... INTO names no table");
    const std::string_view selectList = sqltext::trimTrailingBlanks(
        std::string_view(text).substr(tokens[select].begin, tokens[into].begin - tokens[select].begin));
    // "SELECT a, b INTO t FROM s WHERE a > 1" becomes "CREATE TABLE t AS SELECT a, b FROM s WHERE
    // a > 1". A TOP in the select list is carried along for the next step.
    std::string out = "CREATE TABLE " + std::string(target) + " AS " + std::string(selectList);
    if (from < tokens.size()) out += " " + text.substr(tokens[from].begin);
    return out;
}

// Translates the first "SELECT [DISTINCT|ALL|DISTINCTROW] TOP n"; false when there is none.
bool convertFirstTop(std::string& text) {
    const auto tokens = sql::tokenize(text);
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        if (!sql::isWord(text, tokens[i], "select")) continue;
        std::size_t top = sql::nextSignificant(tokens, i);
        if (top < tokens.size() &&
            (sql::isWord(text, tokens[top], "distinct") || sql::isWord(text, tokens[top], "all") ||
             sql::isWord(text, tokens[top], "distinctrow")))
            top = sql::nextSignificant(tokens, top);
        if (top >= tokens.size() || !sql::isWord(text, tokens[top], "top")) continue;
        const std::size_t count = sql::nextSignificant(tokens, top);
        // Without a plain number after it, "top" may be a column name, as in "SELECT top FROM t",
        // so the search goes on with the next SELECT.
        if (count >= tokens.size() || tokens[count].kind != TokenKind::Word ||
            !isAllDigits(sql::textOf(text, tokens[count])))
            continue;
        const std::size_t after = sql::nextSignificant(tokens, count);
        if (after < tokens.size() && sql::isWord(text, tokens[after], "percent"))
            throw Error("SELECT TOP n PERCENT is not supported on the desktop database");
        const std::string n(sql::textOf(text, tokens[count]));
        // LIMIT belongs at the end of this very SELECT, after its ORDER BY, and not at the end of
        // the statement.
        const SelectEnd end = findSelectEnd(text, tokens, after);
        const std::size_t restBegin = after < tokens.size() ? tokens[after].begin : text.size();
        const std::string head = text.substr(0, tokens[top].begin);
        const std::string body(
            sqltext::trimTrailingBlanks(std::string_view(text).substr(restBegin, end.offset - restBegin)));
        const std::string tail = text.substr(end.offset);
        // SQLite takes no LIMIT before a compound operator, so the limited SELECT is wrapped:
        // "SELECT TOP 2 a FROM t UNION SELECT b FROM u" becomes "SELECT * FROM (SELECT a FROM t
        // LIMIT 2) UNION SELECT b FROM u".
        if (end.beforeCompound) {
            const std::string select = text.substr(tokens[i].begin, tokens[top].begin - tokens[i].begin);
            text = text.substr(0, tokens[i].begin) + "SELECT * FROM (" + select + body + " LIMIT " + n + ") " + tail;
        } else {
            // "SELECT TOP 5 a FROM t ORDER BY a" becomes "SELECT a FROM t ORDER BY a LIMIT 5".
            text = head + body + " LIMIT " + n + (tail.empty() ? "" : " ") + tail;
        }
        return true;
    }
    return false;
}

}  // namespace

std::string rewriteJetForms(std::string_view statement) {
    std::string text = renameReservedFunctions(std::string(statement));
    text = convertSelectInto(text);
    // Each round removes one TOP, so the loop ends; a TOP in a subquery gets its own round.
    while (convertFirstTop(text)) {
    }
    return text;
}

}  // namespace jet
