#pragma once
// References of the form "[alias].table" with which statements name a table of another alias.

#include <optional>
#include <string>
#include <string_view>

namespace sqltext {

// "[alias]." followed by name (name may be empty: the bare qualifier).
std::string aliasReference(std::string_view alias, std::string_view name = {});

struct AliasReference {
    std::string_view alias;  // between the first "[" and the "]." after it, as written
    std::string_view name;   // after the "]."
};

// The first "[" and the first "]." after it; nothing when the text holds no such reference.
std::optional<AliasReference> parseAliasReference(std::string_view text);

}  // namespace sqltext
