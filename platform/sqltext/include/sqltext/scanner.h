#pragma once
// The one scanner over SQL text: blanks and comments, words, quoted strings, quoted names in
// double quotes or back-quotes, bracketed names and single punctuation characters. An ODBC
// escape ("{fn ...}", "{d '...'}", "{call ...}") is its braces as punctuation around ordinary
// tokens; "::" casts and bind markers ("?", ":name") are punctuation and words. Positions are
// 0-based byte offsets; the scanner never throws and takes any bytes.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace sqltext {

enum class TokenKind {
    Space,       // blanks, line ends, "--" line comments and "/* */" block comments
    Word,        // letters, digits, "_", "$", "#", "@" and any non-ASCII byte
    String,      // '...' with '' inside
    QuotedName,  // "..." or `...` with the quote doubled inside
    Bracket,     // [...] with "]]" inside
    Punct,       // any other single character
};

struct Token {
    TokenKind kind;
    std::size_t begin;
    std::size_t end;
    bool closed = true;  // false for a quote, bracket or block comment that runs to the end

    std::size_t size() const { return end - begin; }
};

std::vector<Token> tokenize(std::string_view text);
// The first token that is not closed, or nullptr.
const Token* firstUnclosed(const std::vector<Token>& tokens);

// Index of the next token after i that is not Space, or tokens.size().
std::size_t nextSignificant(const std::vector<Token>& tokens, std::size_t i);
// Index of the last token before i that is not Space, or tokens.size() when there is none.
std::size_t previousSignificant(const std::vector<Token>& tokens, std::size_t i);

std::string_view textOf(std::string_view text, const Token& token);
// A Word token equal to word without regard to ASCII letter case.
bool isWord(std::string_view text, const Token& token, std::string_view word);
bool isPunct(std::string_view text, const Token& token, char c);

// The offset of the first Word token at or after from that equals word (any ASCII case):
// never inside quoted text, names or comments; npos when there is none.
std::size_t findWord(std::string_view text, std::string_view word, std::size_t from = 0);
bool containsWord(std::string_view text, std::string_view word);

// The end (one past) of the quoted text, quoted name or comment that begins at pos: '...',
// "...", `...` (the closing character doubled inside), "--" to the line end or "/* */"; the
// text's end when it is never closed; pos when none begins there. Brackets are left to the
// caller, since statements write "[alias]." references in them.
struct Stretch {
    std::size_t end;
    bool closed;
};
Stretch quotedStretchAt(std::string_view text, std::size_t pos);
// The same, and a bracketed name ("[...]", "]]" inside) too: for reading a statement's words,
// where "[alias]." references count as names.
Stretch quotedOrBracketedAt(std::string_view text, std::size_t pos);
std::size_t quotedStretchEnd(std::string_view text, std::size_t pos);
// A copy of the text of the same length in which every byte inside those stretches is fill;
// their opening and closing characters stay.
std::string maskQuotedStretches(std::string_view text, char fill);
// The same, and bracketed names ("[order details]", "[alias]") masked too, their brackets
// kept: for finding the words of a statement, which no name in brackets holds.
std::string maskQuotedAndBracketed(std::string_view text, char fill);

// ASCII letter case ignored; other bytes compared as they are.
bool equalsAsciiNoCase(std::string_view a, std::string_view b);
bool startsWithAsciiNoCase(std::string_view text, std::string_view prefix);
bool endsWithAsciiNoCase(std::string_view text, std::string_view ending);
bool containsAsciiNoCase(std::string_view text, std::string_view part);
// The text without blanks, TABs, line ends, form feeds and vertical tabs at either end.
std::string_view trimBlanks(std::string_view text);
// The same at the end only.
std::string_view trimTrailingBlanks(std::string_view text);

}  // namespace sqltext
