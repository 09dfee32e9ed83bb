/*
 * Cuts SQL text into tokens that cover it without gaps, and offers searching and masking on top.
 * quotedStretchAt finds the end of quoted text and comments for both the tokenizer and the masks;
 * square brackets are handled apart from it. Word searches run over tokens, so a word inside
 * quotes, brackets or a comment is not found. Tokens hold positions only, so textOf, isWord and
 * isPunct need the very text that was tokenized. Masks keep the length, so a position found in
 * masked text is valid in the original.
 */
#include "sqltext/scanner.h"

#include "ascii_case.h"

#include <algorithm>

namespace sqltext {
namespace {

// Takes in digits, the signs used in names such as @id and #temp, and the bytes of UTF-8 letters.
// A number is therefore a Word too, and 1.5 makes three tokens: Word, Punct, Word.
bool isWordByte(unsigned char c) {
    return detail::isAsciiLetter(static_cast<char>(c)) || detail::isAsciiDigit(static_cast<char>(c)) || c == '_' ||
           c == '$' || c == '#' || c == '@' || c >= 0x80;
}

bool isSpaceByte(unsigned char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

// The end of the quoted stretch opened at start; a doubled closing character stays inside.
// npos when it is never closed.
std::size_t quotedEnd(std::string_view text, std::size_t start, char close) {
    for (std::size_t i = start + 1;;) {
        const std::size_t found = text.find(close, i);
        if (found == std::string_view::npos) return found;
        if (found + 1 < text.size() && text[found + 1] == close) {
            // Skips both characters of the pair: in 'it''s' the quotes at 3 and 4 are passed over,
            // the one at 6 closes, and the result is 7.
            i = found + 2;
            continue;
        }
        return found + 1;
    }
}

// The end of the blanks and comments from i; closed is false when a block comment is never closed.
std::size_t spaceEnd(std::string_view text, std::size_t i, bool& closed) {
    // Blanks and comments may alternate, so the loop goes on until neither follows. closed is
    // written only when a comment is met and otherwise keeps the caller's value. An unclosed
    // comment reaches the end of the text, so no later one can overwrite its false.
    for (;;) {
        while (i < text.size() && isSpaceByte(static_cast<unsigned char>(text[i]))) ++i;
        if (text.substr(i, 2) != "--" && text.substr(i, 2) != "/*") return i;
        const Stretch comment = quotedStretchAt(text, i);
        closed = comment.closed;
        i = comment.end;
    }
}

}  // namespace

// An end equal to pos means that no quoted text or comment starts here; closed is then true, so
// callers must compare the end to tell.
Stretch quotedStretchAt(std::string_view text, std::size_t pos) {
    if (pos >= text.size()) return {pos, true};
    const char c = text[pos];
    if (c == '\'' || c == '"' || c == '`') {
        const std::size_t end = quotedEnd(text, pos, c);
        return end == std::string_view::npos ? Stretch{text.size(), false} : Stretch{end, true};
    }
    if (text.substr(pos, 2) == "--") {
        const std::size_t eol = text.find('\n', pos);
        // A line comment takes its newline along, and one that runs to the end of the text counts
        // as closed.
        return eol == std::string_view::npos ? Stretch{text.size(), true} : Stretch{eol + 1, true};
    }
    if (text.substr(pos, 2) == "/*") {
        const std::size_t close = text.find("*/", pos + 2);
        return close == std::string_view::npos ? Stretch{text.size(), false} : Stretch{close + 2, true};
    }
    return {pos, true};
}

std::size_t quotedStretchEnd(std::string_view text, std::size_t pos) { return quotedStretchAt(text, pos).end; }

Stretch quotedOrBracketedAt(std::string_view text, std::size_t pos) {
    if (pos >= text.size() || text[pos] != '[') return quotedStretchAt(text, pos);
    const std::size_t end = quotedEnd(text, pos, ']');
    return end == std::string_view::npos ? Stretch{text.size(), false} : Stretch{end, true};
}

// Overwrites the inside of quotes and comments but leaves their delimiters, so 'abc' with fill x
// becomes 'xxx'. Brackets are ordinary text here.
std::string maskQuotedStretches(std::string_view text, char fill) {
    std::string masked(text);
    for (std::size_t i = 0; i < text.size();) {
        const Stretch stretch = quotedStretchAt(text, i);
        if (stretch.end == i) {
            ++i;
            continue;
        }
        const bool comment = text[i] == '-' || text[i] == '/';
        const std::size_t opening = comment ? 2 : 1;
        std::size_t closing = 0;
        if (stretch.closed && text[i] == '/')
            closing = 2;
        else if (stretch.closed && !comment)
            closing = 1;
        else if (comment && text[stretch.end - 1] == '\n')
            closing = 1;
        for (std::size_t j = i + opening; j + closing < stretch.end; ++j) masked[j] = fill;
        i = stretch.end;
    }
    return masked;
}

std::string maskQuotedAndBracketed(std::string_view text, char fill) {
    // By tokens, so that a quote inside brackets ("[it's]") opens no quoted text.
    std::string masked(text);
    for (const Token& token : tokenize(text)) {
        if (token.kind == TokenKind::Space) {
            // A Space token may hold comments, and these are masked here while the blanks around
            // them stay. The replacement has the same length, so the positions of later tokens
            // still fit.
            masked.replace(token.begin, token.size(), maskQuotedStretches(textOf(text, token), fill));
        } else if (token.kind == TokenKind::String || token.kind == TokenKind::QuotedName ||
                   token.kind == TokenKind::Bracket) {
            const std::size_t last = token.closed ? token.end - 1 : token.end;
            for (std::size_t j = token.begin + 1; j < last; ++j) masked[j] = fill;
        }
    }
    return masked;
}

// SELECT [a] gives Word 0 to 6, Space 6 to 7 and Bracket 7 to 10, each end being exclusive.
// Comments belong to Space tokens, joined with the blanks around them.
std::vector<Token> tokenize(std::string_view text) {
    std::vector<Token> tokens;
    std::size_t i = 0;
    while (i < text.size()) {
        // Punct with one byte is the starting assumption, so <= becomes two tokens. Each token is
        // at least one byte long, which keeps the loop moving.
        Token token{TokenKind::Punct, i, i + 1};
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (isSpaceByte(c) || text.substr(i, 2) == "--" || text.substr(i, 2) == "/*") {
            token.kind = TokenKind::Space;
            token.end = spaceEnd(text, i, token.closed);
        } else if (c == '[') {
            token.kind = TokenKind::Bracket;
            token.end = quotedEnd(text, i, ']');
            // Must be worked out before the next line replaces npos with the size of the text.
            token.closed = token.end != std::string_view::npos;
            if (!token.closed) token.end = text.size();
        } else if (c == '\'' || c == '"' || c == '`') {
            token.kind = c == '\'' ? TokenKind::String : TokenKind::QuotedName;
            const Stretch stretch = quotedStretchAt(text, i);
            token.end = stretch.end;
            token.closed = stretch.closed;
        } else if (isWordByte(c)) {
            token.kind = TokenKind::Word;
            while (token.end < text.size() && isWordByte(static_cast<unsigned char>(text[token.end]))) ++token.end;
        }
        tokens.push_back(token);
        i = token.end;
    }
    return tokens;
}

// The pointer leads into the caller's vector and holds only while that vector lives and is not
// changed.
const Token* firstUnclosed(const std::vector<Token>& tokens) {
    const auto found = std::find_if(tokens.begin(), tokens.end(), [](const Token& token) { return !token.closed; });
    return found == tokens.end() ? nullptr : &*found;
}

// The search starts after i itself, and tokens.size() means that nothing but Space follows.
std::size_t nextSignificant(const std::vector<Token>& tokens, std::size_t i) {
    for (++i; i < tokens.size(); ++i)
        if (tokens[i].kind != TokenKind::Space) return i;
    return tokens.size();
}

// tokens.size() also means "none" here, since 0 is a valid index. It may be passed as i to start
// from the last token.
std::size_t previousSignificant(const std::vector<Token>& tokens, std::size_t i) {
    while (i > 0) {
        --i;
        if (tokens[i].kind != TokenKind::Space) return i;
    }
    return tokens.size();
}

std::string_view textOf(std::string_view text, const Token& token) { return text.substr(token.begin, token.size()); }

bool isWord(std::string_view text, const Token& token, std::string_view word) {
    return token.kind == TokenKind::Word && equalsAsciiNoCase(textOf(text, token), word);
}

bool isPunct(std::string_view text, const Token& token, char c) {
    return token.kind == TokenKind::Punct && text[token.begin] == c;
}

std::size_t findWord(std::string_view text, std::string_view word, std::size_t from) {
    // Tokenizing starts at the beginning even when from is larger, because only then is it known
    // whether from lies within quotes or a comment. A token that begins before from is passed
    // over.
    for (const Token& token : tokenize(text))
        if (token.begin >= from && isWord(text, token, word)) return token.begin;
    return std::string_view::npos;
}

bool containsWord(std::string_view text, std::string_view word) {
    return findWord(text, word) != std::string_view::npos;
}

bool equalsAsciiNoCase(std::string_view a, std::string_view b) {
    // The sizes must be compared first, as std::equal is given no end for b. Only ASCII letters
    // ignore case; UTF-8 bytes have to be identical.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return detail::asciiLower(x) == detail::asciiLower(y);
           });
}

bool startsWithAsciiNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && equalsAsciiNoCase(text.substr(0, prefix.size()), prefix);
}

bool endsWithAsciiNoCase(std::string_view text, std::string_view ending) {
    // Without the size test the subtraction would wrap around for an ending longer than the text.
    return text.size() >= ending.size() && equalsAsciiNoCase(text.substr(text.size() - ending.size()), ending);
}

bool containsAsciiNoCase(std::string_view text, std::string_view part) {
    // Adding on the left avoids an unsigned subtraction that would wrap when part is longer than
    // text. An empty part is found in any text, even an empty one.
    for (std::size_t at = 0; at + part.size() <= text.size(); ++at)
        if (equalsAsciiNoCase(text.substr(at, part.size()), part)) return true;
    return false;
}

// The result is a view into text, so it must not outlive the characters behind it. Line breaks and
// tabs count as blanks too.
std::string_view trimBlanks(std::string_view text) {
    while (!text.empty() && isSpaceByte(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    return trimTrailingBlanks(text);
}

std::string_view trimTrailingBlanks(std::string_view text) {
    while (!text.empty() && isSpaceByte(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
    return text;
}

}  // namespace sqltext
