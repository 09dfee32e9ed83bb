/*
 * Converts SQL names between their written form, perhaps quoted and dotted, and the bare names
 * inside. Reading accepts double quotes, backticks and square brackets whatever the DBMS, while
 * writing uses the quote the caller passes. The functions for qualified names build on
 * splitQualifiedName, whose parts remember whether they were quoted, and then treat each part by
 * itself. Whether a name needs quotes rests on isBareName, to which quoteNameWhenNeeded adds the
 * reserved words and PostgreSQL's folding of capitals.
 */
#include "sqltext/identifiers.h"

#include "sqltext/scanner.h"

#include "ascii_case.h"

#include <algorithm>
#include <regex>

namespace sqltext {
namespace {

using detail::asciiLower;
using detail::asciiUpper;
using detail::isAsciiDigit;
using detail::isAsciiLetter;
using detail::isAsciiUpper;

// The NUL result doubles as the answer "this character opens no quoted name", which callers test
// for.
char closingOf(char opening) {
    switch (opening) {
    case '"': return '"';
    case '`': return '`';
    case '[': return ']';
    default: return '\0';
    }
}

// Reads a quoted part starting at text[at] (the opening quote); at ends after the closing one.
std::string readQuoted(std::string_view text, std::size_t& at) {
    const char closing = closingOf(text[at]);
    std::string name;
    for (++at; at < text.size(); ++at) {
        if (text[at] != closing) {
            name += text[at];
            continue;
        }
        // A doubled closing character stands for one of them and does not end the name: "a""b" in
        // double quotes reads as a"b.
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

std::string quoteName(std::string_view name, std::string_view quote) {
    // An empty quote or a single space means that names are written without quotes.
    // quoteNameWhenNeeded differs: there an empty quote becomes the double quote, and only the
    // space turns quoting off.
    if (quote.empty() || quote == " ") return std::string(name);
    // A quote character without a known partner closes itself.
    const char closing = closingOf(quote.front()) ? closingOf(quote.front()) : quote.front();
    std::string quoted(1, quote.front());
    quoted.reserve(name.size() + 2);
    for (const char c : name) {
        quoted += c;
        // Only the closing character ends a quoted name, so only it is doubled: with [ as the
        // quote, a]b becomes [a]]b], while a [ inside stays single.
        if (c == closing) quoted += c;
    }
    return quoted + closing;
}

const std::set<std::string, std::less<>>& reservedWords() {
    // Entries must be in capitals, because isReservedWord folds the word to capitals before
    // looking it up.
    static const std::set<std::string, std::less<>> words = {
        "KEY",   "PRIMARY", "PERCENT", "OPTION", "JOIN",  "FOREIGN", "VALUE", "CONSTRAINT", "SELECT", "DISTINCT",
        "WHERE", "FROM",    "TO",      "UNION",  "ORDER", "DESC",    "ASC",   "INDEX",      "CHECK",  "UNIQUE"};
    return words;
}

bool isReservedWord(std::string_view word) { return reservedWords().contains(asciiUpper(word)); }

std::string quoteNameWhenNeeded(std::string_view name, std::string_view quote, DbmsKind kind) {
    if (quote.empty()) quote = "\"";
    // a name written quoted already, whole, stays; one that only begins with the quote is a
    // name like any other
    if (quote == " " || (name.starts_with(quote) && quoteName(unquoteName(name), quote) == name))
        return std::string(name);
    const bool needsQuotes = !isBareName(name) || isReservedWord(name);
    // PostgreSQL folds unquoted names to small letters, so Orders written bare would mean orders;
    // quotes keep the capitals.
    const bool foldsCapitals = kind == DbmsKind::PostgreSql && std::any_of(name.begin(), name.end(), isAsciiUpper);
    return needsQuotes || foldsCapitals ? quoteName(name, quote) : std::string(name);
}

std::string quoteQualifiedNameWhenNeeded(std::string_view name, std::string_view quote, DbmsKind kind) {
    std::string written;
    for (const NamePart& part : splitQualifiedName(name)) {
        if (!written.empty()) written += ".";
        // A part that came quoted goes straight to quoteName, even if it would pass as bare, since
        // its quotes may be what fixes its case.
        written += part.quoted ? quoteName(part.name, quote.empty() ? "\"" : quote)
                               : quoteNameWhenNeeded(part.name, quote, kind);
    }
    return written;
}

std::string unquoteName(std::string_view written) {
    // Matching quotes at both ends do not prove one quoted name: "a"."b" has them too. readQuoted
    // stops after the third character there, short of the end, so the text comes back unchanged.
    if (written.size() < 2 || !closingOf(written.front()) || written.back() != closingOf(written.front()))
        return std::string(written);
    std::size_t at = 0;
    std::string name = readQuoted(written, at);
    return at == written.size() ? name : std::string(written);
}

// A dot inside quotes does not split: dbo."a.b" gives dbo and a.b, the second marked as quoted.
// The result has at least one part, even for empty text, and a trailing dot adds an empty one.
std::vector<NamePart> splitQualifiedName(std::string_view text) {
    std::vector<NamePart> parts(1);
    std::string plain;
    auto endPart = [&] {
        // For a quoted part, plain holds only what stood around the quotes, so it must not replace
        // the name.
        if (!parts.back().quoted) parts.back().name = std::string(trimBlanks(plain));
        plain.clear();
    };
    for (std::size_t at = 0; at < text.size();) {
        const char c = text[at];
        if (c == '.') {
            endPart();
            parts.emplace_back();
            ++at;
        } else if (closingOf(c) != '\0' && trimBlanks(plain).empty()) {
            parts.back() = {readQuoted(text, at), true};
        } else {
            plain += c;
            ++at;
        }
    }
    endPart();
    return parts;
}

// Gives the case in which the DBMS keeps the name: bare Orders is orders in PostgreSQL and ORDERS
// in Oracle and Db2. Quoted names, and names that could not be written without quotes, keep their
// case.
std::string storedName(const NamePart& written, DbmsKind kind) {
    if (written.quoted || !isBareName(written.name)) return written.name;
    switch (kind) {
    case DbmsKind::PostgreSql: return asciiLower(written.name);
    case DbmsKind::Oracle:
    case DbmsKind::Db2: return asciiUpper(written.name);
    default: return written.name;
    }
}

bool routineNamesIgnoreCase(DbmsKind kind) {
    switch (kind) {
    case DbmsKind::MariaDb:
    case DbmsKind::MySql:
    case DbmsKind::SqlServer:
    case DbmsKind::Sybase:
    case DbmsKind::Access: return true;
    default: return false;
    }
}

// The quote function receives the name without its quotes and has to add them, doubling included.
// Reserved words and capitals play no part in the choice here, unlike in
// quoteQualifiedNameWhenNeeded.
std::string writeQualifiedName(std::string_view text, const std::function<std::string(std::string_view)>& quote,
                               bool everyPart) {
    std::string written;
    for (const NamePart& part : splitQualifiedName(text)) {
        if (!written.empty()) written += '.';
        written += everyPart || part.quoted || !isBareName(part.name) ? quote(part.name) : part.name;
    }
    return written;
}

bool isWritableName(std::string_view name, bool qualified) {
    if (trimBlanks(name).empty()) return false;
    const bool controls =
        std::any_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; });
    if (controls) return false;
    if (!qualified) return true;
    // When qualified, each part must hold something besides blanks, so a..b is refused; otherwise
    // dots are ordinary characters of one name.
    const std::vector<NamePart> parts = splitQualifiedName(name);
    return std::all_of(parts.begin(), parts.end(), [](const NamePart& part) { return !trimBlanks(part.name).empty(); });
}

bool isBareName(std::string_view name) {
    // An empty name counts as bare, so empty parts of a qualified name gain no quotes.
    if (name.empty()) return true;
    if (isAsciiDigit(name.front()) || name.front() == '$') return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        // Bytes from 0x80 up pass, which keeps UTF-8 letters bare; the cast is needed because char
        // may be signed. isPlainName is stricter and refuses both these bytes and the dollar sign.
        return isAsciiLetter(c) || isAsciiDigit(c) || c == '_' || c == '$' || static_cast<unsigned char>(c) >= 0x80;
    });
}

bool isPlainName(std::string_view name) {
    return !name.empty() && !isAsciiDigit(name.front()) && std::all_of(name.begin(), name.end(), [](char c) {
        return isAsciiLetter(c) || isAsciiDigit(c) || c == '_';
    });
}

std::string desktopIdentifier(std::string_view name) { return isPlainName(name) ? std::string(name) : quoteName(name); }

std::string escapedForPattern(std::string_view text) {
    static const std::regex special(R"([.^$|()\[\]{}*+?\\])");
    // In the replacement, $& stands for the matched character and the backslash is literal, so a.b
    // becomes a\.b.
    return std::regex_replace(std::string(text), special, R"(\$&)");
}

}  // namespace sqltext
