#include "sql/qualified_names.h"

#include "automation/vb_text.h"
#include "zelk/sql_char_classes.h"

#include <algorithm>

namespace zelk {
namespace {

char closingQuote(char opening) {
    switch (opening) {
    case '"': return '"';
    case '`': return '`';
    case '[': return ']';
    default: return '\0';
    }
}

// Reads a quoted part starting at text[at] (the opening quote); at ends after the closing one.
std::string readQuoted(std::string_view text, std::size_t& at) {
    const char closing = closingQuote(text[at]);
    std::string name;
    for (++at; at < text.size(); ++at) {
        if (text[at] != closing) {
            name += text[at];
            continue;
        }
        if (at + 1 < text.size() && text[at + 1] == closing) {
            name += closing;
            ++at;
            continue;
        }
        ++at;
        break;
    }
    return name;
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
    return false;
}

std::vector<NamePart> SplitQualifiedName(std::string_view text) {
    std::vector<NamePart> parts(1);
    std::string plain;
    auto endPart = [&] {
        if (!parts.back().quoted) parts.back().name = automation::Trim(plain);
        plain.clear();
    };
    for (std::size_t at = 0; at < text.size();) {
        const char c = text[at];
        if (c == '.') {
            endPart();
            parts.emplace_back();
            ++at;
        } else if (closingQuote(c) != '\0' && automation::Trim(plain).empty()) {
            parts.back() = {readQuoted(text, at), true};
        } else {
            plain += c;
            ++at;
        }
    }
    endPart();
    return parts;
}

std::string DesktopIdentifier(std::string_view name) {
    const bool plain = !name.empty() && !isDigitChar(name.front()) && std::all_of(name.begin(), name.end(), isIdentChar);
    if (plain) return std::string(name);
    std::string quoted = "\"";
    for (const char c : name) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

}  // namespace zelk
