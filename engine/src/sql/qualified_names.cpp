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

}  // namespace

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
