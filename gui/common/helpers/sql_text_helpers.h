#pragma once
// SQL texts that the program builds and inspects: statement templates for its own store,
// replacement of texts and whole words, line breaks of texts read from a database, the DBMS
// name a connection reports, identifier quoting and Oracle PL/SQL blocks. Plain text only:
// nothing here calls a database. Positions are 1-based; "white" is a blank, TAB, CR or LF.

#include "automation/variant.h"

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwick {

// Fills the markers of a template in order, one value per marker: the first marker at or after
// the end of the previous insertion takes the next value's text (numbers in decimal, Booleans
// as True and False). Values are inserted as they are; extra values are ignored and markers
// without a value stay. Only for names and numbers: user values are bound as parameters.
void FillPlaceholders(std::string& text, std::string_view marker, const std::vector<automation::Variant>& values);

// Every exact occurrence of find replaced from left to right; a replacement that holds find is
// not searched again.
std::string ReplaceAll(std::string_view text, std::string_view find, std::string_view replacement);
// As ReplaceAll, for the occurrences that the engine's keyword search finds: any letter case,
// a whole word, outside quoted text. Texts over 32,767 characters raise "Overflow".
std::string ReplaceWholeWord(std::string_view text, std::string_view word, std::string_view replacement);

// The position of the last occurrence of find in text at or after start (1 when start is 0 or
// less); start - 1 when there is none (0 for a start of 0 or less). Positions beyond 32,767
// raise "Overflow".
std::int16_t FindLastOccurrence(std::int16_t start, std::string_view text, std::string_view find);

// Every CR removed and every LF written as CR LF.
std::string NormalizeLineBreaks(std::string_view text);
// Every CR removed and one NUL character appended (Oracle PL/SQL blocks are sent so).
std::string StripCarriageReturns(std::string_view text);
std::string TrimWhitespace(std::string_view text);
std::string TrimWhitespaceRight(std::string_view text);
std::string TrimWhitespaceLeft(std::string_view text);

// Tests of the connection property "DBMS Name" (sqltext::dbmsKindOf).
bool DbmsIsOracle(std::string_view dbmsName);
bool DbmsIsSqlServer(std::string_view dbmsName);  // exactly "Microsoft SQL Server"
bool DbmsIsAccess(std::string_view dbmsName);     // exactly "ACCESS"
bool DbmsIsDb2(std::string_view dbmsName);
bool DbmsIsSybase(std::string_view dbmsName);  // "SYBASE" or "ANYWHERE" in the upper-cased name

// The 20 words that QuoteIdentifier quotes, in upper case.
const std::set<std::string, std::less<>>& ReservedWords();
bool IsReservedWord(std::string_view word);

// The name wrapped in double quotes when it holds a blank, a quote or bracket character, or is
// a reserved word; unchanged when it already begins with a double quote. A double quote inside a wrapped
// name is doubled.
std::string QuoteIdentifier(std::string_view name);
// The same with the quote character that the connection reports (SQL_IDENTIFIER_QUOTE_CHAR:
// the back-quote on MariaDB without ANSI_QUOTES). An empty one takes the double quote; a blank
// one (the driver quotes nothing) leaves the name unchanged.
std::string QuoteIdentifier(std::string_view name, std::string_view quoteChar);
// The same for the DBMS of the connection ("DBMS Name"): PostgreSQL folds unquoted names to
// lower case, so there a name with capitals is quoted as well.
std::string QuoteIdentifier(std::string_view name, std::string_view quoteChar, std::string_view dbmsName);

// The name inside "...", `...` or [...] with its doubled closing quotes undone; any other text as it is.
std::string UnquoteName(std::string_view text);

// True when BEGIN or END stands as a statement word outside quoted text.
bool IsPlSqlBlock(std::string_view text);
// The word found, without regard to case, outside quoted text, quoted names and comments; an
// unclosed quote or block comment ends the search with False.
bool ContainsWordOutsideQuotes(std::string_view text, std::string_view word);
// The word found without regard to case after the start or a white character and before the
// end, "(", ";" or a white character.
bool HasStatementWord(std::string_view text, std::string_view word);
// The query of USER_ERRORS that lists the compilation errors of the object that a CREATE [OR
// REPLACE] statement defines; "" for any other statement.
std::string MakeOraErrorQuery(std::string_view statement);
// The length characters of text from position equal the first length characters of word
// (letter case counts).
bool MatchAt(std::string_view text, std::string_view word, std::size_t position, std::size_t length);

}  // namespace tarnwick
