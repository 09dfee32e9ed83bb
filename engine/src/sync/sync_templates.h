#pragma once
// The statements of the synchronisation operations are written once as templates: SQL text
// with placeholders in braces ("{SOURCE}", "{s.SALL}", "{SKEY=?&}", "{WHERE S_FILTER}") that
// are replaced, for one parsed pair, by its tables, column lists, key conditions and filters.

#include "sync/sync_definition.h"

#include <string>
#include <string_view>
#include <vector>

namespace zelk {

enum class ColumnSelection { Keys, NonKeys, All };

// The template with each of its own placeholders replaced once, from left to right. What a
// replacement brings (a filter or a column name holding braces) is never read again as a
// placeholder. A "{" without a "}" after it in the template raises engine message 43.
std::string ExpandTemplate(std::string_view templ, const ParsedSyncPair& pair);

// The replacement of one placeholder, braces included; "" for a name it does not know (names
// are compared exactly, case included).
std::string ExpandPlaceholder(std::string_view placeholder, const ParsedSyncPair& pair);

// "(first) AND (second)" when both, trimmed, hold text; the one that does; "" when neither.
std::string CombineFilters(std::string_view first, std::string_view second);

// The template filled with each selected column in place of its first "$1", joined by ", ".
std::string ListColumns(std::string_view templ, const std::vector<std::string>& columns, const KeyFlags& keyFlags,
                        ColumnSelection selection);
// The template filled, for each selected position of the first list, with that column in
// place of its first "$1" and the second list's column at the same position in place of its
// first "$2"; joined by separator.
std::string ListColumnPairs(std::string_view templ, const std::vector<std::string>& first,
                            const std::vector<std::string>& second, const KeyFlags& keyFlags,
                            std::string_view separator, ColumnSelection selection);
std::string ListAllColumns(std::string_view templ, const std::vector<std::string>& columns, std::string_view separator);
std::string ListAllColumnPairs(std::string_view templ, const std::vector<std::string>& first,
                               const std::vector<std::string>& second, std::string_view separator);

// "l.a=r.x AND l.b=r.y" over the key positions (prefixes as given, "l." and "r."); at a
// position flagged in ranged, the range of l's column by the moment that r's column reads as
// (sqltext::joinedDateTimeRange), which the index of l's column serves.
std::string KeyJoinCondition(std::string_view leftPrefix, const std::vector<std::string>& left,
                             std::string_view rightPrefix, const std::vector<std::string>& right,
                             const KeyFlags& keyFlags, const KeyFlags& ranged);
bool AnyKeyFlagged(const ParsedSyncPair& pair, const KeyFlags& flags);

}  // namespace zelk
