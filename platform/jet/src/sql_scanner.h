#pragma once
// A small tokenizer for SQL text as users and the engine write it for Jet: words, quoted
// literals and names, bracketed names (and external references), punctuation.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace jet::sql {

enum class TokenKind {
    Space,       // blanks, line ends and comments
    Word,        // letters, digits, "_", "$", "#", "@" and any non-ASCII byte
    String,      // '...' with '' inside
    QuotedName,  // "..." or `...`
    Bracket,     // [...]
    Punct,       // any other single character
};

struct Token {
    TokenKind kind;
    std::size_t begin;
    std::size_t end;

    std::size_t size() const { return end - begin; }
};

// Throws jet::Error for a quote or bracket that is never closed; the message names only
// the position, never the text inside.
std::vector<Token> tokenize(std::string_view text);

// Index of the next token after i that is not Space, or tokens.size().
std::size_t nextSignificant(const std::vector<Token>& tokens, std::size_t i);
// Index of the last token before i that is not Space, or tokens.size() when there is none.
std::size_t previousSignificant(const std::vector<Token>& tokens, std::size_t i);

bool isWord(std::string_view text, const Token& token, std::string_view word);
bool isPunct(std::string_view text, const Token& token, char c);
std::string_view textOf(std::string_view text, const Token& token);

std::string_view trimBlanks(std::string_view text);

// text between two quote characters, each quote inside doubled.
std::string quoteWith(std::string_view text, char quote);
// 'text' with every ' doubled.
std::string quoteLiteral(std::string_view text);
// "name" with every " doubled.
std::string quoteIdentifier(std::string_view name);
// The name inside [..], ".." or `..` (doubled quotes undone); a bare word as it is.
std::string unquoteName(std::string_view written);

}  // namespace jet::sql
