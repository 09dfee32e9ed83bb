#pragma once
// The entry point of the classification: drops the tables of the last one, chooses how to
// classify the pair (method_choice.h) and fills the classification tables that the task asks
// for. Every row of both sides within their filters is classified: a pair measured on the
// common range of its first key is still classified whole, the rows outside that range as
// one-sided.

#include "sync/class_tables.h"
#include "sync/merge_pass.h"
#include "sync/method_choice.h"

#include <cstdint>

namespace zelk {

class RowClassification {
public:
    // log, when given, hears how the sides are read where that is worth telling.
    RowClassification(AliasLookup& aliases, StatementRunner& runner, EngineLog* log = nullptr)
        : aliases_(aliases), runner_(runner), log_(log), tables_(runner) {}

    // The mask of the tables the task asks for, each of which exists afterwards. Raises engine
    // message 61 when both sides are empty within their filters and 60 when they are too large
    // (the tables of the last classification are gone by then); the methods' errors pass on.
    // With a watch, a walk by merge tells it of each full part of the differing source rows.
    ClassTableMask ClassifyRows(std::int32_t taskType, const ParsedSyncPair& pair,
                                const UnlikeRowsWatch* watch = nullptr);
    // As above, the classified rows given to `into` instead of the tables (which are not made).
    ClassTableMask ClassifyRows(std::int32_t taskType, const ParsedSyncPair& pair, ClassifiedRows& into);

    // One side holds no row within its filter: the other side's rows are all one-sided.
    void ClassifyOneSideEmpty(const ParsedSyncPair& pair, ClassTableMask mask, ClassifiedRows* into = nullptr);
    // Both sides read whole in key order and walked side by side.
    void ClassifyByMerge(const ParsedSyncPair& pair, ClassTableMask mask, const UnlikeRowsWatch* watch = nullptr,
                         ClassifiedRows* into = nullptr);

    ClassTables& Tables() { return tables_; }

private:
    ClassTableMask classify(std::int32_t taskType, const ParsedSyncPair& pair, const UnlikeRowsWatch* watch,
                            ClassifiedRows* into);

    AliasLookup& aliases_;
    StatementRunner& runner_;
    EngineLog* log_;
    ClassTables tables_;
};

}  // namespace zelk
