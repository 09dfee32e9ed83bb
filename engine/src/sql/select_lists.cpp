/*
 * Takes a query's select list apart and builds a form of the query that yields columns without
 * rows. The work rests on forEachTopLevel, which walks a text and reports characters outside
 * quotes and parentheses; splitting, tokenising and the keyword test are each a use of it.
 * BareSelectList and EmptyResultQuery first put placeholders for literals and comments, then cut
 * at keyword positions, and restore the literals afterwards. Keyword positions count from 1 and
 * string offsets from 0, which explains the small corrections in the cuts.
 */
#include "sql/select_lists.h"

#include "sql/literal_placeholders.h"
#include "zelk/blank_trimming.h"
#include "zelk/engine_errors.h"
#include "zelk/sql_alias_prefixes.h"
#include "zelk/sql_char_classes.h"
#include "zelk/sql_keyword_search.h"

#include "automation/vb_text.h"
#include "sqltext/scanner.h"

#include <algorithm>

namespace zelk {
namespace {

// The clauses after which " where 1=2" cannot simply be appended.
constexpr std::string_view kTailClauses[] = {"group", "order", "having", "limit", "union"};

// Calls cut(position) at each character outside quotes and parentheses for which isCut holds.
template <typename IsCut, typename Cut>
void forEachTopLevel(std::string_view text, IsCut isCut, Cut cut) {
    int depth = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (const sqltext::Stretch quoted = sqltext::quotedStretchAt(text, i); quoted.end != i) {
            // After an unclosed quote nothing more is reported, so the remainder counts as quoted.
            if (!quoted.closed) return;
            i = quoted.end - 1;
        } else if (c == '(') {
            ++depth;
        } else if (c == ')') {
            // A stray ")" must not push the depth below 0, or later characters at the top level
            // would be missed.
            depth = std::max(0, depth - 1);
        } else if (depth == 0 && isCut(c)) {
            cut(i);
        }
    }
}

struct Token {
    std::size_t start;
    std::size_t end;
};

std::vector<Token> topLevelTokens(std::string_view item) {
    std::vector<Token> tokens;
    std::size_t start = 0;
    auto close = [&](std::size_t at) {
        // Runs of blanks give no empty tokens.
        if (at > start) tokens.push_back({start, at});
        start = at + 1;
    };
    forEachTopLevel(item, isWhitespaceChar, close);
    close(item.size());
    return tokens;
}

// A plain name, or a quoted one (as written or set aside as a placeholder).
bool isName(std::string_view token) {
    if (token.size() >= 2 &&
        ((token.front() == '"' && token.back() == '"') ||
         (token.front() == kLiteralMarker && token.back() == kLiteralEnd) ||
         (token.front() == '[' && token.back() == ']') || (token.front() == '`' && token.back() == '`')))
        return true;
    return !token.empty() && std::all_of(token.begin(), token.end(), isIdentChar) && !isDigitChar(token.front());
}

// Whether the character at position (1-based) stands outside parentheses and quoted text.
bool isTopLevel(const std::string& text, std::size_t position) {
    // Only the text up to position is walked, so the flag ends true just when its last character
    // was reported. Inside parentheses, or in a quote cut short by the end, the last report came
    // earlier.
    bool topLevel = false;
    forEachTopLevel(
        std::string_view(text).substr(0, position), [](char) { return true; },
        [&](std::size_t at) { topLevel = at + 1 == position; });
    return topLevel;
}

}  // namespace

std::size_t TopLevelKeyword(const std::string& text, std::string_view word, std::size_t start) {
    for (std::size_t at = FindSqlKeyword(start, text, word); at != 0; at = FindSqlKeyword(at + 1, text, word))
        if (isTopLevel(text, at)) return at;
    return 0;
}

std::vector<std::string> SplitSelectItems(std::string_view list) {
    std::vector<std::string> items;
    std::size_t start = 0;
    forEachTopLevel(
        list, [](char c) { return c == ','; },
        [&](std::size_t at) {
            items.push_back(TrimBlankChars(list.substr(start, at - start)));
            start = at + 1;
        });
    // No comma closes the last item, so it is added here; an empty list gives one empty item.
    items.push_back(TrimBlankChars(list.substr(start)));
    return items;
}

std::string BareSelectItem(std::string_view item) {
    const std::vector<Token> tokens = topLevelTokens(item);
    const auto text = [&](const Token& token) { return item.substr(token.start, token.end - token.start); };
    const std::size_t n = tokens.size();
    if (n >= 3 && automation::equalsNoCase(text(tokens[n - 2]), "as") && isName(text(tokens[n - 1])))
        return TrimBlankChars(item.substr(0, tokens[n - 2].start));
    // Blanks in parentheses do not part tokens, so "cast(x as int) n" has two and becomes "cast(x
    // as int)".
    if (n == 2 && isName(text(tokens[1]))) return std::string(text(tokens[0]));
    return TrimBlankChars(item);
}

void BareSelectList(std::string& query) {
    std::string text = query;
    const ProtectedLiterals literals = ProtectedLiterals::Protect(text);
    const std::size_t select = TopLevelKeyword(text, "select", 1);
    const std::size_t from = select == 0 ? 0 : TopLevelKeyword(text, "from", select + 6);
    if (from == 0) RaiseEngineError(28);
    // For "select a from t" the positions are 1 and 10, so the cut takes 3 characters from offset
    // 6: " a ".
    std::vector<std::string> items = SplitSelectItems(std::string_view(text).substr(select + 5, from - select - 6));
    for (std::string& item : items) item = BareSelectItem(item);
    text = "SELECT " + automation::Join(items, ", ") + " " + text.substr(from - 1);
    literals.Restore(text);
    // The query changes only here, so an error raised above leaves it as it was.
    query = std::move(text);
}

std::string EmptyResultQuery(const std::string& query) {
    // An alias prefix stays in front; a closing ";" would end the statement before the probe.
    const std::string prefix = AliasPrefixOf(query);
    std::string text = StripAliasPrefix(query);
    if (text.ends_with(";")) text = TrimBlankChars(std::string_view(text).substr(0, text.size() - 1));
    const ProtectedLiterals literals = ProtectedLiterals::Protect(text);
    const bool hasTail = std::any_of(std::begin(kTailClauses), std::end(kTailClauses),
                                     [&](std::string_view word) { return TopLevelKeyword(text, word, 1) != 0; });
    const std::size_t where = TopLevelKeyword(text, "where", 1);
    // The cut also drops the character before WHERE: in "select a from t where b=1" where is 17
    // and the first 15 characters stay.
    std::string probe = hasTail ? "select * from (" + text + ") probe where 1=2"
                                : (where == 0 ? text : text.substr(0, where - 2)) + " where 1=2";
    literals.Restore(probe);
    // The prefix comes back in lower case, as AliasPrefixOf gives it.
    return prefix.empty() ? probe : prefix + ": " + probe;
}

}  // namespace zelk
