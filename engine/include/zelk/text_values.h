#pragma once
// Small text helpers of the engine: comparing, padding, quoting and reading values as text.

#include "automation/variant.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zelk {

// Equal without regard to (ASCII) case.
bool SameText(std::string_view a, std::string_view b);

// The text cut to width characters, or padded with blanks by the first character of mode
// (any case): "l" text on the left, "r" on the right, "c" centred with the odd blank on the
// right when d/2 rounds up (halves to even). Any other mode gives "". A negative width is an invalid
// argument; a width above 32,767 an overflow.
std::string PadText(std::string_view text, std::int32_t width, std::string_view mode);

// "NULL" for Null, "Object Value" for an object, else the value as text.
std::string VariantText(const automation::Variant& value);
// The value as text, trimmed; "" for Null.
std::string ValueText(const automation::Variant& value);

// The text between apostrophes.
std::string SingleQuoted(std::string_view text);
// The text as an SQL string literal of a server that reads no backslash escapes (SQLite, the
// desktop databases, PostgreSQL, Oracle): between apostrophes, each of its own apostrophes
// doubled. A text holding a NUL raises sqltext::UnwritableValue. Statements for an alias of
// any server take sqltext::textLiteral with the alias's rules (AliasLiteralRules).
std::string TextLiteral(std::string_view text);
// The text without one pair of enclosing double quotes.
std::string StripDoubleQuotes(std::string_view text);

// The next token of s from the 1-based position start up to the next sep (or the end of
// s); start moves past that sep. False, with nothing changed, when start is beyond s. A line
// that ends with sep yields no empty last token.
bool GetNextToken(std::size_t& start, std::string_view s, char sep, std::string& token);
// Every token that GetNextToken gives of s from position 1.
std::vector<std::string> SplitTokens(std::string_view s, char sep);

// The trimmed text between tag + "(" and the next ")"; "" when the tag or the closing
// parenthesis is missing.
std::string GetTaggedValue(std::string_view line, std::string_view tag);

// A value as a tagged line carries it: "%", "(", ")", CR and LF, and blanks at either end
// (which GetTaggedValue would trim), written as "%" and their two hex digits. UnescapeTaggedValue gives it back; a "%"
// not followed by two hex digits stands for itself, as in lines written before values were escaped.
std::string EscapeTaggedValue(std::string_view value);
std::string UnescapeTaggedValue(std::string_view text);

}  // namespace zelk
