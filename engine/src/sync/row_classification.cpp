/*
 * Fills the classification tables, or a caller's ClassifiedRows, for one pair of tables. Both
 * public ClassifyRows overloads end in classify, which clears the previous tables, lets
 * ChooseClassificationMethod decide and then hands over to the key region method or to the merge.
 * A pair with one empty side also goes through the merge.
 */
#include "sync/row_classification.h"

#include "sync/key_region.h"
#include "sync/merge_pass.h"
#include "sync/side_reading.h"
#include "zelk/engine_errors.h"

namespace zelk {

ClassTableMask RowClassification::ClassifyRows(std::int32_t taskType, const ParsedSyncPair& pair,
                                               const UnlikeRowsWatch* watch) {
    return classify(taskType, pair, watch, nullptr);
}

ClassTableMask RowClassification::ClassifyRows(std::int32_t taskType, const ParsedSyncPair& pair,
                                               ClassifiedRows& into) {
    return classify(taskType, pair, nullptr, &into);
}

ClassTableMask RowClassification::classify(std::int32_t taskType, const ParsedSyncPair& pair,
                                           const UnlikeRowsWatch* watch, ClassifiedRows* into) {
    // Dropped before the method is chosen, so a pair refused as empty or too large leaves no older
    // tables that could be taken for its result.
    tables_.DropClassTables(pair.classTableSuffix);
    const ClassTableMask mask = ClassTableMaskFor(taskType);
    const MethodChoice choice = ChooseClassificationMethod(aliases_, runner_, mask, pair);
    // The first two cases have no break because raising the error leaves the function. Only the
    // merge case passes the watch on; the other methods run without telling it anything.
    switch (choice.method) {
    case ClassificationMethod::BothEmpty: RaiseEngineError(61);
    case ClassificationMethod::TooLarge: RaiseEngineError(60);
    case ClassificationMethod::SourceEmpty:
    case ClassificationMethod::TargetEmpty: ClassifyOneSideEmpty(pair, mask, into); break;
    case ClassificationMethod::KeyRegionSingle:
    case ClassificationMethod::KeyRegion:
        ClassifyByKeyRegion(aliases_, runner_, choice.sourceRows, choice.targetRows, pair, mask,
                            choice.method == ClassificationMethod::KeyRegionSingle, into, log_);
        break;
    case ClassificationMethod::Merge: ClassifyByMerge(pair, mask, watch, into); break;
    }
    return mask;
}

// The walk of the merge over an empty side gives every row of the other one-sided, checks its
// keys as the merge does, and makes every table of the mask.
void RowClassification::ClassifyOneSideEmpty(const ParsedSyncPair& pair, ClassTableMask mask, ClassifiedRows* into) {
    ClassifyByMerge(pair, mask, nullptr, into);
}

void RowClassification::ClassifyByMerge(const ParsedSyncPair& pair, ClassTableMask mask, const UnlikeRowsWatch* watch,
                                        ClassifiedRows* into) {
    // Both sides are connected before either is read, because FetchingFor compares the two
    // connections to decide whether a side may read ahead. The arguments swap places for the
    // target, since the first one is the side being read.
    const SideConnection source = ConnectSide(aliases_, runner_, pair.sourceTable);
    const SideConnection target = ConnectSide(aliases_, runner_, pair.targetTable);
    const auto sourceRows = ReadSideInKeyOrder(runner_, source, pair, SyncSide::Source, SideColumns::All,
                                               FetchingFor(runner_, source, target), log_);
    const auto targetRows = ReadSideInKeyOrder(runner_, target, pair, SyncSide::Target, SideColumns::All,
                                               FetchingFor(runner_, target, source), log_);
    MergePass(runner_, *sourceRows, *targetRows, pair, mask, kConvertTarget, watch, into);
}

}  // namespace zelk
