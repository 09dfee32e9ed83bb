#pragma once
// Character classes of the SQL text toolkit, by the 8-bit code of a character: letters are
// A-Z and a-z only, whitespace is exactly blank, TAB, CR and LF. The text forms take a
// one-character text and raise "Invalid procedure call or argument" for an empty one.

#include <string_view>

namespace zelk {

constexpr bool isLetterChar(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
constexpr bool isDigitChar(char c) { return c >= '0' && c <= '9'; }
constexpr bool isIdentChar(char c) { return c == '_' || isLetterChar(c) || isDigitChar(c); }
constexpr bool isWhitespaceChar(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool IsLetter(std::string_view character);
bool IsDigit(std::string_view character);
bool IsLetterOrDigit(std::string_view character);
bool IsIdentChar(std::string_view character);
// True only for a text that is exactly one blank, TAB, CR or LF.
bool IsWhitespace(std::string_view character);
// code(low) <= code(character) <= code(high), by the 8-bit codes of the first characters.
bool CharInRange(std::string_view character, std::string_view low, std::string_view high);

}  // namespace zelk
