#pragma once
// Alias prefixes ("[alias].") and column prefixes in statement texts.

#include <string>
#include <string_view>

namespace zelk {

// Removes every "[alias]." outside quoted text; bracketed names without a following "." stay.
void RemoveAliasPrefixes(std::string& text);

// Lower-cases every "[alias]." (from the "[" to the "."), quoted text included.
void LowerAliasPrefixes(std::string& text);

// The expression with prefix put before each column name outside '...', "..." and #...#
// literals; function names (a name followed by "(") and the words or, and, not, null, like
// and between are left alone.
std::string PrefixIdentifiers(std::string_view expression, std::string_view prefix);

}  // namespace zelk
