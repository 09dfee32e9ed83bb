/*
 * Leaves scanning and name quoting to sqltext, adding an error check on the tokens and the quoting
 * of texts.
 */
#include "sql_scanner.h"

#include "jet/error.h"
#include "jet/text_file_format.h"
#include "sqltext/identifiers.h"

namespace jet::sql {
namespace {

// Null marks a kind whose missing end is tolerated; tokenize throws only where this gives a
// description.
const char* unclosedWhat(TokenKind kind) {
    switch (kind) {
    case TokenKind::String: return "A quoted text";
    case TokenKind::QuotedName: return "A quoted name";
    case TokenKind::Bracket: return "A bracket";
    default: return nullptr;  // a block comment may run to the end
    }
}

}  // namespace

std::vector<Token> tokenize(std::string_view text) {
    std::vector<Token> tokens = sqltext::tokenize(text);
    // Offsets count from 0 and the message from 1: a bracket opened at offset 7 is reported at
    // position 8.
    if (const Token* unclosed = sqltext::firstUnclosed(tokens); unclosed && unclosedWhat(unclosed->kind))
        throw Error(std::string(unclosedWhat(unclosed->kind)) + " opened at position " +
                    std::to_string(unclosed->begin + 1) + " is never closed");
    return tokens;
}

std::string quoteWith(std::string_view text, char quote) {
    std::string out;
    appendQuoted(out, text, quote);
    return out;
}

// For example, it's becomes 'it''s', so a quote inside cannot end the literal early.
std::string quoteLiteral(std::string_view text) { return quoteWith(text, '\''); }
std::string quoteIdentifier(std::string_view name) { return sqltext::quoteName(name); }

std::string unquoteName(std::string_view written) { return sqltext::unquoteName(written); }

}  // namespace jet::sql
