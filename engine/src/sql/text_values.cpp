/*
 * Converts values to text for display, SQL and tagged lines, and reads such texts back. Tagged
 * values have the form tag(value): EscapeTaggedValue prepares the value, GetTaggedValue cuts it
 * out of the line and UnescapeTaggedValue restores it. The three must stay in step, because the
 * reader stops at the first ")" and trims what it finds.
 */
#include "zelk/text_values.h"

#include "sql/short_text.h"

#include "automation/runtime_errors.h"
#include "automation/vb_text.h"
#include "sqltext/literals.h"

#include <cmath>

namespace zelk {

using automation::InStrB;

bool SameText(std::string_view a, std::string_view b) { return automation::equalsNoCase(a, b); }

// "l" puts the text at the left and "r" at the right; only the first letter of mode counts, in
// either case. Text that already fills the width is cut to it before mode is looked at, while
// shorter text with an unknown or empty mode gives an empty result.
std::string PadText(std::string_view text, std::int32_t width, std::string_view mode) {
    // Negative widths must be stopped before the cast to an unsigned size below.
    if (width < 0) automation::raiseRuntimeError(automation::vb_error::kInvalidProcedureCall);
    if (width > static_cast<std::int32_t>(kShortTextLimit))
        automation::raiseRuntimeError(automation::vb_error::kOverflow);
    // Widths count characters, as VB's Len does, so that columns of non-ASCII texts line up.
    const auto size = static_cast<std::size_t>(width);
    const std::size_t length = automation::Len(text);
    if (length >= size) return automation::Left(text, size);
    const std::size_t missing = size - length;
    const char how = mode.empty() ? '\0' : automation::LCase(mode.substr(0, 1)).front();
    switch (how) {
    case 'l': return std::string(text) + std::string(missing, ' ');
    case 'r': return std::string(missing, ' ') + std::string(text);
    case 'c': {
        // nearbyint rounds halves to the even number in the default rounding mode: 3 missing
        // blanks give 2 right and 1 left, 5 give 2 right and 3 left.
        const auto right = static_cast<std::size_t>(std::nearbyint(static_cast<double>(missing) / 2.0));
        return std::string(missing - right, ' ') + std::string(text) + std::string(right, ' ');
    }
    default: return {};
    }
}

// Null and objects get fixed texts before toString is reached.
std::string VariantText(const automation::Variant& value) {
    if (value.isNull()) return "NULL";
    if (value.type() == automation::VarType::Object) return "Object Value";
    return value.toString();
}

std::string ValueText(const automation::Variant& value) { return automation::Trim(value.textOrEmpty()); }

std::string SingleQuoted(std::string_view text) { return "'" + std::string(text) + "'"; }

std::string TextLiteral(std::string_view text) { return sqltext::textLiteral(text, {}); }

// The size check keeps a lone quote from counting as both the opening and the closing one. Quotes
// inside the text stay.
std::string StripDoubleQuotes(std::string_view text) {
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
        return std::string(text.substr(1, text.size() - 2));
    return std::string(text);
}

// start is 1-based and is moved behind the separator; the function returns false, with token
// unchanged, once start is past the end.
bool GetNextToken(std::size_t& start, std::string_view s, char sep, std::string& token) {
    if (start < 1 || start > s.size()) return false;
    const std::size_t from = start - 1;
    std::size_t end = s.find(sep, from);
    if (end == std::string_view::npos) end = s.size();
    token.assign(s.substr(from, end - from));
    // end is the separator's 0-based index, so the next token's 1-based start is end + 2: in "a;b"
    // end is 1 and start becomes 3.
    start = end + 2;
    return true;
}

// Unlike SplitList, a trailing separator adds no empty item and an empty text gives no items;
// empty tokens between separators are kept.
std::vector<std::string> SplitTokens(std::string_view s, char sep) {
    std::vector<std::string> tokens;
    std::size_t start = 1;
    std::string token;
    while (GetNextToken(start, s, sep, token)) tokens.push_back(token);
    return tokens;
}

// In "Name(abc) Size(4)" the tag "Size" is found at 11, from is 16 and close is 17, which gives
// "4". A missing tag, a missing ")" and an empty value all return an empty text.
std::string GetTaggedValue(std::string_view line, std::string_view tag) {
    const std::string opening = std::string(tag) + "(";
    std::size_t at = InStrB(line, opening);
    if (at == 0) return {};
    std::size_t from = at + opening.size();
    std::size_t close = InStrB(from, line, ")");
    if (close == 0) return {};
    return automation::Trim(line.substr(from - 1, close - from));
}

namespace {

// The percent sign has to be in this set because it starts an escape; a bare one could otherwise
// be read back as one.
constexpr std::string_view kEscapedInTaggedValues = "%()\r\n";

int hexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

}  // namespace

// " a)" becomes "%20a%29": the blank is at an end and the parenthesis would close the value early.
std::string EscapeTaggedValue(std::string_view value) {
    static constexpr std::string_view kHex = "0123456789ABCDEF";
    std::string text;
    text.reserve(value.size());
    // the reader trims the value: a blank at either end is written escaped, to come back
    const std::size_t first = value.find_first_not_of(' ');
    const std::size_t last = value.find_last_not_of(' ');
    for (std::size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        // If the value is all blanks, first is npos and each of them is escaped.
        const bool endBlank = first == std::string_view::npos || i < first || i > last;
        if (!endBlank && kEscapedInTaggedValues.find(c) == std::string_view::npos) {
            text += c;
            continue;
        }
        const auto code = static_cast<unsigned char>(c);
        text += '%';
        text += kHex[code >> 4];
        text += kHex[code & 0x0F];
    }
    return text;
}

std::string UnescapeTaggedValue(std::string_view text) {
    std::string value;
    value.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Two characters must follow the percent sign. An incomplete or non-hex sequence is copied
        // as it stands, so "50%" stays "50%", while "%29" gives 2 * 16 + 9 = 41, the code of ")".
        const int high = i + 2 < text.size() && text[i] == '%' ? hexDigitValue(text[i + 1]) : -1;
        const int low = high >= 0 ? hexDigitValue(text[i + 2]) : -1;
        if (low < 0) {
            value += text[i];
            continue;
        }
        value += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return value;
}

}  // namespace zelk
