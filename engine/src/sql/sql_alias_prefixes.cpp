#include "zelk/sql_alias_prefixes.h"

#include "zelk/blank_trimming.h"
#include "zelk/engine_errors.h"
#include "zelk/sql_char_classes.h"

#include "automation/vb_text.h"

#include <algorithm>
#include <array>
#include <vector>

namespace zelk {

void RemoveAliasPrefixes(std::string& text) {
    // A prefix runs from the last "[" seen outside quotes to the "." after a "]", so it is
    // always the tail of what has been copied so far: removing it cuts the copy back, and the
    // "[" seen before it becomes the candidate again.
    std::string result;
    result.reserve(text.size());
    std::vector<std::size_t> openings;  // positions in result of the "[" outside quotes
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"' || c == '\'') {
            const std::size_t close = text.find(c, i + 1);
            const std::size_t end = close == std::string::npos ? text.size() : close + 1;
            result.append(text, i, end - i);
            i = end - 1;
        } else if (c == ']' && i + 1 < text.size() && text[i + 1] == '.' && !openings.empty()) {
            result.resize(openings.back());
            openings.pop_back();
            ++i;
        } else {
            if (c == '[') openings.push_back(result.size());
            result += c;
        }
    }
    text = std::move(result);
}

void LowerAliasPrefixes(std::string& text) {
    std::size_t searchStart = 0;
    for (std::size_t close = text.find("].", searchStart); close != std::string::npos;
         close = text.find("].", searchStart)) {
        std::size_t open = text.rfind('[', close);
        if (open != std::string::npos && open >= searchStart) {
            std::string lowered = automation::LCase(std::string_view(text).substr(open, close + 2 - open));
            text.replace(open, lowered.size(), lowered);
        }
        searchStart = close + 2;
    }
}

namespace {

bool isAliasNameChar(char c) { return isIdentChar(c) || c == '.'; }

// The position of the colon that ends the statement's alias prefix, npos when it has none.
std::size_t prefixColon(std::string_view statement) {
    const std::size_t colon = statement.find(':');
    if (colon == std::string_view::npos) return colon;
    const std::string name = TrimBlankChars(statement.substr(0, colon));
    if (name.empty() || !std::all_of(name.begin(), name.end(), isAliasNameChar)) return std::string_view::npos;
    return colon;
}

// The end (one past) of the quoted stretch that starts at position, the text's end when it is
// not closed.
std::size_t quotedStretchEnd(std::string_view text, std::size_t position) {
    const std::size_t close = text.find(text[position], position + 1);
    return close == std::string_view::npos ? text.size() : close + 1;
}

// A copy of the text in which quoted stretches stand as they are; at every other position
// step(text, i, result) appends what replaces the characters it takes and returns the
// position after them, or returns i to have the character copied.
template <typename Step>
std::string rewriteOutsideQuotes(const std::string& text, Step step) {
    std::string result;
    result.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] == '\'' || text[i] == '"') {
            const std::size_t end = quotedStretchEnd(text, i);
            result.append(text, i, end - i);
            i = end;
        } else if (const std::size_t next = step(text, i, result); next != i) {
            i = next;
        } else {
            result += text[i++];
        }
    }
    return result;
}

}  // namespace

std::string AliasPrefixOf(std::string_view statement) {
    const std::size_t colon = prefixColon(statement);
    if (colon == std::string_view::npos) return {};
    return automation::LCase(TrimBlankChars(statement.substr(0, colon)));
}

std::string StripAliasPrefix(std::string_view statement) {
    const std::size_t colon = prefixColon(statement);
    return TrimBlankChars(colon == std::string_view::npos ? statement : statement.substr(colon + 1));
}

std::vector<std::string> CollectAliasReferences(std::string& statement) {
    std::vector<std::string> names;
    statement = rewriteOutsideQuotes(statement, [&](const std::string& text, std::size_t i, std::string& result) {
        if (text[i] != '[') return i;
        const std::size_t close = text.find(']', i + 1);
        if (close == std::string::npos) RaiseEngineError(53);
        if (close + 1 >= text.size() || text[close + 1] != '.') {
            result.append(text, i, close + 1 - i);
            return close + 1;
        }
        std::string name;
        for (std::size_t j = i + 1; j < close; ++j)
            if (!isWhitespaceChar(text[j])) name += text[j];
        name = automation::LCase(name);
        if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
        result += "[" + name + "].";
        return close + 2;
    });
    return names;
}

void RemoveAliasReferences(std::string& statement, std::string_view name) {
    const std::string reference = "[" + std::string(name) + "].";
    statement = rewriteOutsideQuotes(statement, [&](const std::string& text, std::size_t i, std::string&) {
        return text.compare(i, reference.size(), reference) == 0 ? i + reference.size() : i;
    });
}

namespace {

bool isOperatorWord(std::string_view name) {
    // "is" too: "x is null" must not become "t.x t.is null".
    static constexpr std::array<std::string_view, 7> kWords = {"or", "and", "not", "null", "like", "between", "is"};
    return std::any_of(kWords.begin(), kWords.end(), [&](std::string_view w) { return automation::equalsNoCase(w, name); });
}

}  // namespace

std::string PrefixIdentifiers(std::string_view expression, std::string_view prefix) {
    std::string result;
    std::size_t i = 0;
    const std::size_t n = expression.size();
    while (i < n) {
        const char c = expression[i];
        if (c == '"' || c == '#' || c == '\'') {
            std::size_t close = expression.find(c, i + 1);
            std::size_t end = close == std::string_view::npos ? n : close + 1;
            result += expression.substr(i, end - i);
            i = end;
        } else if (isLetterChar(c)) {
            std::size_t end = i;
            while (end < n && isIdentChar(expression[end])) ++end;
            std::size_t after = end;
            while (after < n && isWhitespaceChar(expression[after])) ++after;
            if (after < n && expression[after] == '(') {
                result += expression.substr(i, after + 1 - i);
                i = after + 1;
                continue;
            }
            const std::string_view name = expression.substr(i, end - i);
            if (!isOperatorWord(name)) result += prefix;
            result += name;
            if (end < n) result += expression[end];
            i = std::min(end + 1, n);
        } else if (isDigitChar(c)) {
            std::size_t end = i;
            while (end < n && isIdentChar(expression[end])) ++end;
            result += expression.substr(i, end - i);
            i = end;
        } else {
            result += c;
            ++i;
        }
    }
    return result;
}

}  // namespace zelk
