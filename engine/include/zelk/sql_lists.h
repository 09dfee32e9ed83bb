#pragma once
// Lists inside SQL texts: splitting at a separator (plain or skipping quoted text), filling
// "$1" templates from a list and joining items.

#include "automation/collection.h"
#include "automation/variant.h"

#include <string>
#include <string_view>
#include <vector>

namespace zelk {

// The trimmed parts between single-character separators ("," when separator is empty): n
// separators give n + 1 parts, an empty text one empty part.
std::vector<std::string> SplitList(std::string_view text, std::string_view separator);

// The parts between separators outside '...' and "..." literals, each trimmed except the
// last, which is added as it stands. An unclosed quote raises "Quote is not closed" (source
// "Zelk", code 0). An empty separator splits nothing.
automation::Collection SplitQuoted(std::string_view text, std::string_view separator);

// Each item put into the template in place of its first "$1", the results joined by the
// separator (no separator while the result is still empty).
std::string FillListTemplate(std::string_view templ, const std::vector<std::string>& items, std::string_view separator);
std::string FillListTemplate(std::string_view templ, const automation::Collection& items, std::string_view separator);
// A list held in a Variant must be a Collection; anything else raises "Invalid argument.".
std::string FillListTemplate(std::string_view templ, const automation::Variant& items, std::string_view separator);

// The template with its own first "$1" replaced by first and its own first "$2" by second;
// the values are never searched for either mark.
std::string FillPairTemplate(std::string_view templ, std::string_view first, std::string_view second);

// count "?" markers joined by ", ".
std::string ParameterMarks(std::size_t count);

// prefix + item for every item, joined by ", ".
std::string JoinPrefixed(const std::vector<std::string>& items, std::string_view prefix);

// Appends the separator (only when list is not empty) and the item.
void AppendItem(std::string& list, std::string_view item, std::string_view separator);

}  // namespace zelk
