/*
 * Writes a name qualified by an alias as "[alias].name" and splits such text back into the two.
 */
#include "sqltext/alias_reference.h"

namespace sqltext {

std::string aliasReference(std::string_view alias, std::string_view name) {
    std::string reference;
    reference.reserve(alias.size() + name.size() + 3);
    reference += '[';
    reference += alias;
    reference += "].";
    reference += name;
    return reference;
}

std::optional<AliasReference> parseAliasReference(std::string_view text) {
    // Text before the first "[" is dropped: "x [a b].c" gives "a b" and "c".
    const std::size_t open = text.find('[');
    if (open == std::string_view::npos) return std::nullopt;
    const std::size_t close = text.find("].", open + 1);
    if (close == std::string_view::npos) return std::nullopt;
    return AliasReference{text.substr(open + 1, close - open - 1), text.substr(close + 2)};
}

}  // namespace sqltext
