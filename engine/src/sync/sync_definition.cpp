/*
 * Takes apart the texts that define the two sides of a synchronisation and fills the pair's
 * tables, columns and key flags from them. SplitTableDefinition, KeysComeFirst and PutKeysFirst
 * work on texts that still carry key markers and filters, and hand back texts of the same form, so
 * the result can be parsed like the original. ParseTableInfo reads no further than the first ")"
 * after the "(", so a filter still attached is dropped there unless CutDefinitionFilter has taken
 * it first. The functions share no state beyond their arguments.
 */
#include "sync/sync_definition.h"

#include "zelk/blank_trimming.h"
#include "zelk/engine_errors.h"
#include "zelk/sql_alias_prefixes.h"
#include "zelk/sql_keyword_search.h"
#include "zelk/sql_lists.h"

#include "automation/engine_error.h"
#include "automation/runtime_errors.h"

#include <algorithm>

namespace zelk {

bool IsClearTask(std::int32_t taskType) {
    // Values are compared whole and not bit by bit, so a clearing value with any further bit added
    // falls to the default and is no clear task.
    switch (taskType) {
    case kClearTargetExtra:
    case kClearLike:
    case kClearUnlike:
    case kClearCommon:
    case kClearTargetExtra + kClearLike:
    case kClearTargetExtra + kClearUnlike:
    case kClearTargetExtra + kClearCommon: return true;
    default: return false;
    }
}

namespace {

constexpr char kKeyMarker = '*';

bool hasKeyMarker(const std::string& item) { return item.find(kKeyMarker) != std::string::npos; }

struct SideParts {
    std::string table;
    std::vector<std::string> items;
};

SideParts splitSide(const std::string& text) {
    const std::size_t open = text.find('(');
    // Without "(" the search for ")" is skipped and close becomes npos too, so the one test below
    // covers both missing brackets.
    const std::size_t close = open == std::string::npos ? open : text.find(')', open);
    if (close == std::string::npos) RaiseEngineError(29, text);
    return {TrimBlankChars(std::string_view(text).substr(0, open)),
            SplitList(std::string_view(text).substr(open + 1, close - open - 1), ",")};
}

// The item without its key marker, which must be its first or last character; engine message
// 32 names the item otherwise. Only the first marker counts.
std::string withoutKeyMarker(const std::string& item) {
    // "*id" and "id*" both give "id", "i*d" raises, and "**id" gives "*id".
    const std::size_t marker = item.find(kKeyMarker);
    if (marker == 0) return item.substr(1);
    if (marker + 1 == item.size()) return item.substr(0, marker);
    RaiseEngineError(32, item);
}

}  // namespace

void ParseTableInfo(const std::string& sourceText, const std::string& targetText, ParsedSyncPair& pair) {
    const SideParts source = splitSide(sourceText);
    const SideParts target = splitSide(targetText);
    if (source.items.size() != target.items.size()) RaiseEngineError(30, sourceText, targetText);

    // The table names stay as written: MariaDB on Linux and quoted PostgreSQL names tell
    // "orders" from "ORDERS", so capitals would name another table.
    pair.sourceTable = source.table;
    pair.targetTable = target.table;
    // Clearing lets a pair be parsed into again. The filters, hasNonKey and tempTable are left
    // alone: PrepareSyncDefinitions sets tempTable before this call and the others after it.
    pair.keyFlags.fill(false);
    pair.firstSourceKey.clear();
    pair.firstTargetKey.clear();
    pair.sourceColumns.clear();
    pair.targetColumns.clear();
    bool keySeen = false;
    for (std::size_t i = 0; i < source.items.size(); ++i) {
        // Stands before the write to keyFlags, whose last position is 50; position 51 raises here
        // instead of writing past the array.
        if (i >= kMaxSyncColumns) automation::raiseRuntimeError(automation::vb_error::kSubscriptOutOfRange);
        const std::string& sourceItem = source.items[i];
        const std::string& targetItem = target.items[i];
        const bool sourceKey = hasKeyMarker(sourceItem);
        const bool targetKey = hasKeyMarker(targetItem);
        // Compared before the markers are removed, so a pair marked on one side only gives message
        // 31 even where its marker is also misplaced.
        if (sourceKey != targetKey) RaiseEngineError(31, sourceText, targetText);
        pair.sourceColumns.push_back(sourceKey ? withoutKeyMarker(sourceItem) : sourceItem);
        pair.targetColumns.push_back(targetKey ? withoutKeyMarker(targetItem) : targetItem);
        pair.keyFlags[i] = sourceKey;
        // A flag of its own tells the first key, since an item of "*" alone gives a key with an
        // empty name.
        if (targetKey && !keySeen) {
            keySeen = true;
            pair.firstSourceKey = pair.sourceColumns.back();
            pair.firstTargetKey = pair.targetColumns.back();
        }
    }
}

TableDefinition SplitTableDefinition(std::string_view definition) {
    const std::size_t open = definition.find('(');
    if (open == std::string_view::npos) RaiseEngineError(29, definition);
    const std::string tail = TrimBlankChars(definition.substr(open + 1));
    const std::size_t close = tail.find(')');
    if (close == std::string::npos) RaiseEngineError(29, tail);
    return {TrimBlankChars(definition.substr(0, open)), SplitList(TrimBlankChars(tail.substr(0, close)), ","),
            TrimBlankChars(std::string_view(tail).substr(close + 1))};
}

bool KeysComeFirst(const std::vector<std::string>& items) {
    const auto firstPlain = std::find_if_not(items.begin(), items.end(), hasKeyMarker);
    const auto lastKey = std::find_if(items.rbegin(), items.rend(), hasKeyMarker);
    if (firstPlain == items.end() || lastKey == items.rend()) return true;
    // A reverse iterator on index i is i + 1 steps from rend, hence the - 1. For (*a, b, *c) the
    // first plain item is at 1 and the last key at 2, so the answer is false; for (*a, *b, c) it
    // is 2 > 1, true.
    return std::distance(items.begin(), firstPlain) > std::distance(lastKey, items.rend()) - 1;
}

std::pair<std::string, std::string> PutKeysFirst(const TableDefinition& source, const TableDefinition& target) {
    std::string sourceText = source.table + "(";
    std::string targetText = target.table + "(";
    bool first = true;
    // Both texts grow by the same position in one call, which keeps source and target columns
    // paired. Source (x, y) with target (a, *b) becomes (*y, x) and (*b, a). A marker the source
    // has where the target has none is kept, so ParseTableInfo still raises on it.
    const auto append = [&](std::size_t position, bool markSource) {
        const std::string sourceItem = position < source.items.size() ? source.items[position] : std::string();
        if (!first) {
            sourceText += ", ";
            targetText += ", ";
        }
        first = false;
        if (markSource && !hasKeyMarker(sourceItem)) sourceText += kKeyMarker;
        sourceText += sourceItem;
        targetText += target.items[position];
    };
    for (std::size_t i = 0; i < target.items.size(); ++i)
        if (hasKeyMarker(target.items[i])) append(i, true);
    for (std::size_t i = 0; i < target.items.size(); ++i)
        if (!hasKeyMarker(target.items[i])) append(i, false);
    sourceText += ")";
    targetText += ")";
    if (!source.remainder.empty()) sourceText += " " + source.remainder;
    if (!target.remainder.empty()) targetText += " " + target.remainder;
    return {sourceText, targetText};
}

bool IsQuerySource(std::string_view text) { return StartsWithWord(text, "select") || !AliasPrefixOf(text).empty(); }

std::string CutDefinitionFilter(std::string& definition) {
    // The word is looked for after the column list, so that an alias or table named "on"
    // stays a name.
    const std::size_t close = definition.find(')');
    // FindSqlKeyword counts positions from 1, with 0 for not found, so close + 2 is the character
    // after ")". In "[a].t(*id) on x=1" close is 9, the search starts at 11 and finds the word at
    // 12; the filter is then taken from index 13 and the definition keeps the first 11 characters.
    // When ")" ends the text, start lies past the end and nothing is searched.
    const std::size_t start = close == std::string::npos ? 1 : close + 2;
    const std::size_t on = start > definition.size() ? 0 : FindSqlKeyword(start, definition, "on");
    if (on == 0) return {};
    std::string filter = TrimBlankChars(std::string_view(definition).substr(on + 1));
    definition = TrimBlankChars(std::string_view(definition).substr(0, on - 1));
    return filter;
}

}  // namespace zelk
