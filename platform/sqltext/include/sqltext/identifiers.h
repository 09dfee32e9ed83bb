#pragma once
// Identifiers in SQL text: a name quoted for a statement (its quote doubled inside), a quoted
// name read back, and an object name such as schema.table, "Mixed Case", `x`.[y z] split into
// its parts.

#include "sqltext/dbms_kind.h"

#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace sqltext {

// The name between the quote characters, each closing character inside doubled. The quote is
// what the driver reports (SQL_IDENTIFIER_QUOTE_CHAR): '"', '`' or '['; an empty or blank one
// (the driver quotes nothing) leaves the name as it is.
std::string quoteName(std::string_view name, std::string_view quote = "\"");

// The words that quoteNameWhenNeeded quotes, in upper case.
const std::set<std::string, std::less<>>& reservedWords();
bool isReservedWord(std::string_view word);

// The name quoted with quote (the double quote when none is given) when a statement needs it:
// it is not a bare name (isBareName) or is a reserved word; on PostgreSQL, which folds unquoted
// names to lower case, also when it holds a capital. A name written quoted already (the whole of
// it one quoted name), and any name on a driver that quotes nothing (a blank quote), stay as
// they are.
std::string quoteNameWhenNeeded(std::string_view name, std::string_view quote, DbmsKind kind = DbmsKind::Other);

// A name that a statement can hold without quotes: ASCII letters, digits, "_" and "$" and any
// byte of a multi-byte character, not beginning with a digit or "$". Anything else (a blank,
// a bracket, a quote, a semicolon, a dash) could end the name and go on as statement text.
// The empty name counts as bare: there is nothing to quote.
bool isBareName(std::string_view name);

// A qualified name (schema.table) with each part written as quoteNameWhenNeeded writes it; a
// part written in quotes or brackets keeps its own case and is quoted with quote.
std::string quoteQualifiedNameWhenNeeded(std::string_view name, std::string_view quote,
                                         DbmsKind kind = DbmsKind::Other);

// The name inside [..], ".." or `..` with doubled closing characters undone; anything else as it is.
std::string unquoteName(std::string_view written);

struct NamePart {
    std::string name;
    bool quoted = false;  // written in "...", `...` or [...]: its case is its own
};

// The parts of a qualified name, split at the dots outside quotes, each without its quotes.
// Blanks around parts are dropped; a doubled closing quote inside a quoted part is one
// character. An unclosed quote takes the rest of the text into the part.
std::vector<NamePart> splitQualifiedName(std::string_view text);

// The name that a part of a statement's qualified name reaches, as the database keeps it: a part
// written quoted, or one that a statement must quote (not isBareName), as written; a bare name
// folded as the database folds unquoted names (to lower case on PostgreSQL, to upper case on
// Oracle and DB2). The others keep what was written: they keep names as created and compare
// them their own way (routineNamesIgnoreCase).
std::string storedName(const NamePart& written, DbmsKind kind);

// Whether the database reaches a routine by its name in any case, as MariaDB, MySQL, SQL Server
// (by its usual collation), Sybase and the desktop database do: the catalogue's spelling is then
// found by a comparison without regard to ASCII case.
bool routineNamesIgnoreCase(DbmsKind kind);

// A qualified name ("schema.name", parts quoted or not) written again for a statement: each
// part that was written quoted, or is no bare name, or every part (everyPart), goes through
// quote (the data source's quoting of one name); the others stay as written, so that the
// data source folds them as it does. The text itself never runs as statement text.
std::string writeQualifiedName(std::string_view text, const std::function<std::string(std::string_view)>& quote,
                               bool everyPart = false);

// Whether a statement can carry the text as a name, quoted as needed: not blank and without
// control characters (a name read from a store that was edited by hand may be anything). As a
// qualified name (qualified), every part of it.
bool isWritableName(std::string_view name, bool qualified = false);

// A letter or "_" first, then letters, digits and "_" (ASCII).
bool isPlainName(std::string_view name);
// A name as SQLite statements write it: a plain name as it is, any other in double quotes.
std::string desktopIdentifier(std::string_view name);

// For finding names in statement text by ECMAScript regular expressions: the text with each
// character that a pattern reads as an operator escaped, so that it matches the text as it is.
std::string escapedForPattern(std::string_view text);
// A pattern (of no group of its own) of one name written quoted: in "..", `..` (the closing
// character doubled inside) or [..].
inline constexpr std::string_view kQuotedNamePattern = R"("(?:[^"]|"")*"|\[[^\]]*\]|`(?:[^`]|``)*`)";

}  // namespace sqltext
