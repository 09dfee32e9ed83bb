#pragma once
// The classification tables of the application database. A synchronisation never compares
// its two sides row by row and acts at once: it first sorts the rows of both sides by key into
// these tables (source-only, target-only, differing, equal, common) and then reads or joins
// them with ordinary statements. Which tables an operation needs is a bit set, the mask.

#include "sync/sync_definition.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace zelk {

class StatementRunner;

enum ClassTableBit : std::int32_t {
    kSourceExtraAll = 1,        // source rows whose key the target lacks, all source columns
    kSourceExtraKey = 2,        // their keys
    kTargetExtraKey = 4,        // keys of target rows whose key the source lacks
    kSourceUnlikeAll = 8,       // source rows whose target row differs outside the key
    kTargetUnlikeAll = 16,      // those target rows
    kTargetUnlikeKey = 32,      // their keys
    kSourceLikeKey = 64,        // keys of source rows equal to their target row
    kTargetLikeKey = 128,       // keys of those target rows
    kTargetCommonKey = 256,     // keys of every target row whose key the source has
    kSuccessSourceExtra = 512,  // keys a relocation inserted
    kSuccessUnlike = 1024,      // keys a relocation updated
};
using ClassTableMask = std::int32_t;

// The bits of the tables a classification fills, in the order they are made.
inline constexpr std::array<ClassTableBit, 9> kClassifiedBits = {kSourceExtraAll,  kSourceExtraKey,  kTargetExtraKey,
                                                                 kSourceUnlikeAll, kTargetUnlikeAll, kTargetUnlikeKey,
                                                                 kSourceLikeKey,   kTargetLikeKey,   kTargetCommonKey};

// The key table of the key-region classification, dropped with the others.
inline constexpr std::string_view kKeyRegionTable = "KEY_REGION";

// Every table a classification or a relocation may leave, in the order they are dropped.
inline constexpr std::array<std::string_view, 12> kClassTableDropList = {
    "SourceExtraAll", "SourceExtraKey", "TargetExtraKey",  "SourceUnlikeAll", "TargetUnlikeAll", "TargetUnlikeKey",
    "SourceLikeKey",  "TargetLikeKey",  "TargetCommonKey", "SUCCESS_UNLIKE",  "SUCCESS_SEXTRA",  kKeyRegionTable};

// The table of a bit; "" for a value that is no single bit of a table.
std::string_view ClassTableName(std::int32_t bit);
// The table of a bit, or a table of the drop list, as the pair's operation names it.
std::string ClassTableName(std::int32_t bit, const ParsedSyncPair& pair);
std::string ClassTableName(std::string_view table, const ParsedSyncPair& pair);
// "[zelk_default_dbalias]." and the table's name.
std::string ClassTableReference(std::string_view table);

// The tables that a task asks for: 1 gives 1, 2 gives 8, 3 gives 9, 4 gives 73, 8 gives 4, 16
// gives 128, 32 gives 32, 48 gives 256, 448 gives 30, exactly 512 gives 66.
ClassTableMask ClassTableMaskFor(std::int32_t taskType);
constexpr bool HasMaskBit(ClassTableMask mask, std::int32_t bit) { return (mask & bit) == bit; }

// Rows counted in the tables of a mask; -1 where the mask made no table to count them.
struct ClassTableCounts {
    std::int64_t sourceOnly = -1;
    std::int64_t targetOnly = -1;
    std::int64_t common = -1;
    std::int64_t equal = -1;
    std::int64_t differing = -1;
};

// The counts of the classes of a mask, each read by rowsOf from the class's table (or what holds
// its rows): the source-only rows from SourceExtraKey where the mask has it, else from
// SourceExtraAll; the differing rows from the first of SourceUnlikeAll, TargetUnlikeAll and
// TargetUnlikeKey; the equal rows from SourceLikeKey, else TargetLikeKey.
ClassTableCounts CountClassRows(ClassTableMask mask, const std::function<std::int64_t(ClassTableBit)>& rowsOf);

// The engine's work on the tables as a whole.
class ClassTables {
public:
    explicit ClassTables(StatementRunner& runner) : runner_(runner) {}

    // Drops every table of the drop list that exists, named with the suffix.
    void DropClassTables(std::string_view suffix = {});
    // Creates the table of the bit, empty, with the columns of the pair's side that it holds.
    void CreateEmptyClassTable(std::int32_t bit, const ParsedSyncPair& pair);
    ClassTableCounts Counts(ClassTableMask mask, std::string_view suffix = {});

private:
    std::int64_t rowsOf(std::int32_t bit, std::string_view suffix);

    StatementRunner& runner_;
};

}  // namespace zelk
