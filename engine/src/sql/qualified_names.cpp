/*
 * Reads object names of one to three dotted parts without changing them. IsObjectName demands that
 * the whole text be such a name, while ObjectNameLength measures the name at the start of a longer
 * text. Both move a position through the text by calling skipNamePart, which hands quoted parts to
 * skipQuotedPart. The splitting and quoting functions pass straight to the SQL text toolkit.
 */
#include "sql/qualified_names.h"

#include "zelk/sql_char_classes.h"

#include <algorithm>

namespace zelk {
namespace {

// The zero character means that the argument opens no quoted part, which is how skipNamePart tells
// plain from quoted.
char closingQuote(char opening) {
    switch (opening) {
    case '"': return '"';
    case '`': return '`';
    case '[': return ']';
    default: return '\0';
    }
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }

bool isPlainNameChar(char c, bool fileNames) {
    return isIdentChar(c) || c == '$' || (fileNames && c == '#') || static_cast<unsigned char>(c) >= 0x80;
}

// Moves at past one closed quoted part; False when the quote is not closed.
bool skipQuotedPart(std::string_view text, std::size_t& at) {
    const char closing = closingQuote(text[at]);
    for (++at; at < text.size(); ++at) {
        if (text[at] != closing) continue;
        // A doubled closing quote belongs to the name, so "a""b" is one part.
        if (at + 1 < text.size() && text[at + 1] == closing) {
            ++at;
            continue;
        }
        ++at;
        return true;
    }
    return false;
}

// Moves at past one part (plain or quoted) with the blanks around it; False when there is none.
bool skipNamePart(std::string_view text, std::size_t& at, bool fileNames) {
    while (at < text.size() && isBlank(text[at])) ++at;
    if (at == text.size()) return false;
    if (closingQuote(text[at]) != '\0') {
        if (!skipQuotedPart(text, at)) return false;
    } else {
        // The first character is held to a stricter rule than the rest: a1 passes, 1a does not.
        if (isDigitChar(text[at]) || text[at] == '$' || text[at] == '#') return false;
        const std::size_t start = at;
        while (at < text.size() && isPlainNameChar(text[at], fileNames)) ++at;
        if (at == start) return false;
    }
    while (at < text.size() && isBlank(text[at])) ++at;
    return true;
}

}  // namespace

bool IsObjectName(std::string_view text, bool fileNames) {
    constexpr int kMostParts = 3;
    std::size_t at = 0;
    for (int part = 1; part <= kMostParts; ++part) {
        if (!skipNamePart(text, at, fileNames)) return false;
        if (at == text.size()) return true;
        if (text[at] != '.') return false;
        ++at;
    }
    // A dot after the third part leads here, so a.b.c.d is refused, though ObjectNameLength gives
    // 5 for it.
    return false;
}

std::size_t ObjectNameLength(std::string_view text, bool fileNames) {
    constexpr int kMostParts = 3;
    std::size_t at = 0;
    std::size_t end = 0;
    for (int part = 1; part <= kMostParts; ++part) {
        // A dot without a part after it is not counted: "a.(" gives 1.
        if (!skipNamePart(text, at, fileNames)) return end;
        end = at;
        while (end > 0 && isBlank(text[end - 1])) --end;  // the blanks after the name are not its own
        if (at == text.size() || text[at] != '.') return end;
        ++at;
    }
    return end;
}

std::vector<NamePart> SplitQualifiedName(std::string_view text) { return sqltext::splitQualifiedName(text); }

std::string DesktopIdentifier(std::string_view name) { return sqltext::desktopIdentifier(name); }

}  // namespace zelk
