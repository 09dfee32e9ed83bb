#pragma once
// The little SQL reading the library needs: parameter markers, the describe query of a write
// statement, and the words of a catalogue pseudo-statement.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vumo {

// Blank: the C library's space test, and carriage return, line feed, tab.
bool isBlank(char c);

// How often c stands outside quoted parts ('...', "..." or MariaDB's `...`, an unclosed quote
// running to the end), bracketed names ([...]) and comments. c is no letter, digit or blank.
int countOutsideQuotes(std::string_view text, char c);

// The columns compared with each "?" in a clause (column = ?), joined by ", "; none when a
// marker stands anywhere else.
std::optional<std::string> markerColumns(std::string_view clause);

// A query that returns no row but describes the columns an INSERT, UPDATE or DELETE feeds its
// markers into: "select COLUMNS from TABLE where 1=2" (the statement lower-cased); none for
// any other statement or one whose markers do not feed named columns.
std::optional<std::string> derivedDescribeQuery(std::string_view statement);

// The words of a text cut at runs of delimiter characters.
std::vector<std::string> splitTokens(std::string_view text, std::string_view delimiters);

}  // namespace vumo
