#pragma once
// The SQL text toolkit's scanner as Jet statements use it: a quote or bracket that is never
// closed is an error here, and the quoting of names and texts for SQLite statements.

#include "sqltext/scanner.h"

#include <string>
#include <string_view>
#include <vector>

namespace jet::sql {

using sqltext::isPunct;
using sqltext::isWord;
using sqltext::nextSignificant;
using sqltext::previousSignificant;
using sqltext::textOf;
using sqltext::Token;
using sqltext::TokenKind;
using sqltext::trimBlanks;

// Throws jet::Error for a quote or bracket that is never closed; the message names only
// the position, never the text inside.
std::vector<Token> tokenize(std::string_view text);

// text between two quote characters, each quote inside doubled.
std::string quoteWith(std::string_view text, char quote);
// 'text' with every ' doubled.
std::string quoteLiteral(std::string_view text);
// "name" with every " doubled.
std::string quoteIdentifier(std::string_view name);
// The name inside [..], ".." or `..` (doubled closing characters undone); a bare word as it is.
std::string unquoteName(std::string_view written);

}  // namespace jet::sql
