#pragma once
// Alias prefixes ("[alias].") and column prefixes in statement texts.

#include <string>
#include <string_view>
#include <vector>

namespace zelk {

// Removes every "[alias]." outside quoted text; bracketed names without a following "." stay.
void RemoveAliasPrefixes(std::string& text);

// Lower-cases every "[alias]." (from the "[" to the "."), quoted text included.
void LowerAliasPrefixes(std::string& text);

// The alias prefix of "alias: statement": the text before the first colon, trimmed and
// lower-cased, when it can be an alias name (letters, digits, "_" and "."); "" otherwise, so
// that a colon further in (a PostgreSQL "::" cast, a bind variable, a comment) names no alias.
std::string AliasPrefixOf(std::string_view statement);

// The statement after its alias prefix and colon, trimmed; the whole statement, trimmed, when
// it has no prefix.
std::string StripAliasPrefix(std::string_view statement);

// The aliases that "[alias]." references outside quoted text name, lower-cased, each once, in
// order of first appearance. Each such reference is rewritten in place without whitespace and
// in lower case; bracketed names that no "." follows keep their own case. Raises engine
// message 53 for a "[" that no "]" closes.
std::vector<std::string> CollectAliasReferences(std::string& statement);

// Removes every "[" + name + "]." outside quoted text (name compared exactly).
void RemoveAliasReferences(std::string& statement, std::string_view name);

// The condition with prefix put before each column name: words and `...` or [...] names
// outside '...', "..." and #...# literals. Left alone: SQL words of conditions (and, or, not,
// null, is, in, like, between, true, false, exists, case ... end and the like), function
// names (a name followed by "("), qualified names (a part next to a "."), a type after "as",
// "collate" or "::", the keyword of an ODBC escape ("{d '...'}"), a type word before a
// literal (DATE '...') and numbers.
std::string PrefixIdentifiers(std::string_view expression, std::string_view prefix);

}  // namespace zelk
