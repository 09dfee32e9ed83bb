#include "sql_scanner.h"

#include "automation/vb_text.h"
#include "jet/error.h"
#include "jet/text_file_format.h"

#include <algorithm>

namespace jet::sql {
namespace {

bool isWordByte(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '$' || c == '#' || c == '@' || c >= 0x80;
}

bool isSpaceByte(unsigned char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

std::size_t skipQuoted(std::string_view text, std::size_t start, char close, const char* what) {
    std::size_t i = start + 1;
    for (;;) {
        std::size_t found = text.find(close, i);
        if (found == std::string_view::npos)
            throw Error(std::string(what) + " opened at position " + std::to_string(start + 1) +
                        " is never closed");
        if (close != ']' && found + 1 < text.size() && text[found + 1] == close) {
            i = found + 2;
            continue;
        }
        return found + 1;
    }
}

std::size_t skipSpace(std::string_view text, std::size_t i) {
    for (;;) {
        while (i < text.size() && isSpaceByte(static_cast<unsigned char>(text[i]))) ++i;
        if (text.substr(i, 2) == "--") {
            std::size_t eol = text.find('\n', i);
            i = eol == std::string_view::npos ? text.size() : eol + 1;
        } else if (text.substr(i, 2) == "/*") {
            std::size_t close = text.find("*/", i + 2);
            i = close == std::string_view::npos ? text.size() : close + 2;
        } else {
            return i;
        }
    }
}

}  // namespace

std::vector<Token> tokenize(std::string_view text) {
    std::vector<Token> tokens;
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t begin = i;
        const unsigned char c = static_cast<unsigned char>(text[i]);
        TokenKind kind;
        if (isSpaceByte(c) || text.substr(i, 2) == "--" || text.substr(i, 2) == "/*") {
            kind = TokenKind::Space;
            i = skipSpace(text, i);
        } else if (c == '\'') {
            kind = TokenKind::String;
            i = skipQuoted(text, i, '\'', "A quoted text");
        } else if (c == '"' || c == '`') {
            kind = TokenKind::QuotedName;
            i = skipQuoted(text, i, static_cast<char>(c), "A quoted name");
        } else if (c == '[') {
            kind = TokenKind::Bracket;
            i = skipQuoted(text, i, ']', "A bracket");
        } else if (isWordByte(c)) {
            kind = TokenKind::Word;
            while (i < text.size() && isWordByte(static_cast<unsigned char>(text[i]))) ++i;
        } else {
            kind = TokenKind::Punct;
            ++i;
        }
        tokens.push_back({kind, begin, i});
    }
    return tokens;
}

std::size_t nextSignificant(const std::vector<Token>& tokens, std::size_t i) {
    for (++i; i < tokens.size(); ++i)
        if (tokens[i].kind != TokenKind::Space) return i;
    return tokens.size();
}

std::size_t previousSignificant(const std::vector<Token>& tokens, std::size_t i) {
    while (i > 0) {
        --i;
        if (tokens[i].kind != TokenKind::Space) return i;
    }
    return tokens.size();
}

std::string_view textOf(std::string_view text, const Token& token) {
    return text.substr(token.begin, token.size());
}

bool isWord(std::string_view text, const Token& token, std::string_view word) {
    return token.kind == TokenKind::Word && automation::equalsNoCase(textOf(text, token), word);
}

bool isPunct(std::string_view text, const Token& token, char c) {
    return token.kind == TokenKind::Punct && text[token.begin] == c;
}

std::string_view trimBlanks(std::string_view text) {
    while (!text.empty() && isSpaceByte(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    while (!text.empty() && isSpaceByte(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
    return text;
}

std::string quoteWith(std::string_view text, char quote) {
    std::string out;
    appendQuoted(out, text, quote);
    return out;
}

std::string quoteLiteral(std::string_view text) { return quoteWith(text, '\''); }
std::string quoteIdentifier(std::string_view name) { return quoteWith(name, '"'); }

std::string unquoteName(std::string_view written) {
    if (written.size() >= 2 && written.front() == '[' && written.back() == ']')
        return std::string(written.substr(1, written.size() - 2));
    if (written.size() >= 2 && (written.front() == '"' || written.front() == '`') &&
        written.back() == written.front()) {
        const char quote = written.front();
        std::string out;
        for (std::size_t i = 1; i + 1 < written.size(); ++i) {
            out += written[i];
            if (written[i] == quote && i + 2 < written.size() && written[i + 1] == quote) ++i;
        }
        return out;
    }
    return std::string(written);
}

}  // namespace jet::sql
