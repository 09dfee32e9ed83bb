#pragma once
// Statements that run in the desktop database (the application database or a desktop-database
// alias's own connection) reach the tables of other aliases through external references: each
// "[alias]." becomes the bracketed connect text of that alias's source.

#include <cstdint>
#include <string>

namespace zelk {

class DbAlias;
class AliasLookup;

// Rewrites, in place, every "[alias]." reference outside quoted text and comments: the
// references of exceptAlias (a name or "[name].table"; "" for the application database) are
// removed, those of every other registered alias become its external reference; the built-in
// alias's references are removed when the statement runs on the application database and
// reach its file otherwise. References to names that are not registered stay as written.
// Returns the rewritten statement. Raises engine message 36 when a reference would have to
// be reached from an engine that is not a desktop database, 52 for a file alias of a type
// without external references.
std::string FormatQuery(AliasLookup& aliases, std::string& statement, const std::string& exceptAlias);

// The reference template of a file alias's type: "%s" places for the type word, the
// database and, where there is a third, the table. Raises engine message 52 for a type that
// has none.
std::string IsamReferenceTemplate(const DbAlias& alias);

// The channel type of the engine that a statement for this alias runs on: a desktop database
// for "" and the names of the application database ("Vyr", "Kesh").
std::int32_t EngineKindOf(const AliasLookup& aliases, const std::string& name);

}  // namespace zelk
