#pragma once
// The definitions that the synchronisation operations take: one text per side,
// "[alias].table(*key, column, ...)" optionally followed by the word "on" and a filter, or a
// query as the source; which task values clear; and the parsed pair that every later step
// (templates, classification, transfers) works on.

#include "zelk/sync_task_bits.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zelk {

// 8, 16, 32, 48, and 8 added to one of the other three: the values ClearData acts on.
bool IsClearTask(std::int32_t taskType);

// --- the parsed pair
inline constexpr std::size_t kMaxSyncColumns = 51;
using KeyFlags = std::array<bool, kMaxSyncColumns>;

struct ParsedSyncPair {
    std::string sourceTable;  // "[alias].table"
    std::string targetTable;
    std::vector<std::string> sourceColumns;  // markers removed, position 0 first
    std::vector<std::string> targetColumns;
    KeyFlags keyFlags{};  // True at the positions of key pairs
    std::string firstSourceKey;
    std::string firstTargetKey;
    // The key positions whose column is a date-time that its side compares as the texts it was
    // written as (the desktop database, a SQLite file): where statements of the desktop
    // database join such a key with a key of another table, it is matched by the range of the
    // texts that read as the other key's moment (sqltext::joinedDateTimeRange).
    KeyFlags sourceTextMoments{};
    KeyFlags targetTextMoments{};
    std::string sourceFilter;  // with "s." before its names; "" when none
    std::string targetFilter;  // with "t."
    bool hasNonKey = false;
    std::string tempTable;  // the application database's copy of a query source; "" otherwise
    // After the names of the classification tables: "" or the operation's own, so that
    // operations at the same time on one application database never share a table.
    std::string classTableSuffix;

    std::size_t columnCount() const { return sourceColumns.size(); }
    bool isKey(std::size_t position) const { return position < keyFlags.size() && keyFlags[position]; }
};

// Fills the tables, columns, key flags and first keys of the pair from two table-form
// definitions without their filters. Raises engine messages 29 (no "(" or no ")" after it),
// 30 (column counts differ), 31 (a key marker on one side only) and 32 (a marker that is
// neither the item's first nor its last character); a 52nd column pair raises "Subscript out
// of range". Nothing of the pair is to be used after an error.
void ParseTableInfo(const std::string& sourceText, const std::string& targetText, ParsedSyncPair& pair);

// --- the pieces of a definition text
struct TableDefinition {
    std::string table;               // the text before "(", trimmed
    std::vector<std::string> items;  // the column items, trimmed, markers kept
    std::string remainder;           // the text after ")", trimmed (its filter)
};

// Raises engine message 29 with the definition when it has no "(", with the text after "("
// when that has no ")".
TableDefinition SplitTableDefinition(std::string_view definition);

// False only when a column without the key marker stands before one with it.
bool KeysComeFirst(const std::vector<std::string>& items);

// Both definitions rebuilt with the target's key positions first (their source items marked
// as keys too), the other positions after them in order; each side keeps its filter.
std::pair<std::string, std::string> PutKeysFirst(const TableDefinition& source, const TableDefinition& target);

// True for a source that is a query: text beginning with the word SELECT, or an
// "alias: statement". A ":" anywhere else (a time in a filter, a PostgreSQL cast) leaves a
// table definition a table definition.
bool IsQuerySource(std::string_view text);

// Cuts the filter off a definition: the text after the first whole word "on" outside quoted
// text, trimmed; definition keeps the text before the word, trimmed. "" and the definition
// unchanged when there is no such word.
std::string CutDefinitionFilter(std::string& definition);

}  // namespace zelk
